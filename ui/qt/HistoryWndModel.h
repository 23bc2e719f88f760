#pragma once

#include <QAbstractTableModel>

#include "ui/HistoryWindow.h"

// The History window's list as a table model: the rows of the window's behaviour
// (CHistoryWindow), a row's texts made only when the row is drawn. Sorting asks the behaviour.
// A new order is a layout change, which the view takes without building its rows anew (a reset
// costs the row header one entry per row).
class CHistoryWndModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column {
        kStart = CHistoryWindow::kStart,
        kEnd = CHistoryWindow::kEnd,
        kDuration = CHistoryWindow::kDuration,
        kReceived = CHistoryWindow::kReceived,
        kSent = CHistoryWindow::kSent,
        kColumns = CHistoryWindow::kColumns,
    };

    CHistoryWndModel(CHistoryWindow& window, QObject* parent = nullptr);

    // What the window shows has changed (the rows, their order, or the running connection's row
    // at the end): tells the view as little as that needs.
    void Changed(CHistoryWindow::Change change);
    // The record that the row shows.
    const TrafficRecord& RecordAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    CHistoryWindow& m_window;
    int m_rows = 0;  // as last told to the view
};
