#pragma once

#include <QAbstractTableModel>

#include "ui/HistoryWindow.h"

// The History window's list as a table model: the rows of the window's behaviour
// (CHistoryWindow), a row's texts made only when the row is drawn. Sorting asks the behaviour.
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

    // The rows have changed.
    void Reset();
    // The record that the row shows.
    const TrafficRecord& RecordAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    CHistoryWindow& m_window;
};
