#pragma once

#include <QWidget>
#include <utility>
#include <vector>

#include "ui/HistoryWindow.h"

class CHistoryWndModel;
class QBarSeries;
class QChart;
class QGraphicsSimpleTextItem;
class QDate;
class QDateEdit;
class QLabel;
class QTableView;

// The traffic history window on Qt: two date fields, the list of the range's records, their
// totals and the bar chart, as the window's behaviour (CHistoryWindow) says; read-only. It opens
// with the focus in the list; Escape closes it.
class CHistoryWnd : public QWidget {
    Q_OBJECT

  public:
    explicit CHistoryWnd(QWidget* parent = nullptr);
    ~CHistoryWnd() override;

    // Sets the range to span every record up to today and shows it (once the file is read).
    void ShowAll();
    void SetRange(const QDate& from, const QDate& to);
    // Shows the records of the chosen range as the history holds them now.
    void Refresh();
    // Whether the file is being read.
    bool Loading() const;

  protected:
    // Reads the file again when another program changed it.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Shows what the behaviour says.
    void Show(CHistoryWindow::Change change);
    void ShowChart();
    // The bars' labels under their bars (the category axis would cut each to its bar's width).
    void PlaceBarLabels();

    QDateEdit* m_from;
    QDateEdit* m_to;
    CHistoryWndModel* m_model;
    QTableView* m_records;
    QLabel* m_loading;
    QLabel* m_downloaded;
    QLabel* m_uploaded;
    QChart* m_chart;
    QBarSeries* m_bars = nullptr;
    std::vector<std::pair<int, QGraphicsSimpleTextItem*>> m_barLabels;  // bar, its label
    bool m_bBuilt = false;
    CHistoryWindow m_window;  // last: its reading thread ends first
};
