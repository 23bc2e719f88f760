#pragma once

#include <QWidget>

#include "ui/HistoryWindow.h"

class CHistoryWndModel;
class QChart;
class QDate;
class QDateEdit;
class QLabel;
class QTableView;

// The traffic history window on Qt: two date fields, the list of the range's records, their
// totals and the bar chart, as the window's behaviour (CHistoryWindow) says; read-only.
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

  private:
    // Shows what the behaviour says.
    void Show();
    void ShowChart();

    QDateEdit* m_from;
    QDateEdit* m_to;
    CHistoryWndModel* m_model;
    QTableView* m_records;
    QLabel* m_loading;
    QLabel* m_downloaded;
    QLabel* m_uploaded;
    QChart* m_chart;
    bool m_bBuilt = false;
    CHistoryWindow m_window;  // last: its reading thread ends first
};
