#pragma once

#include <QWidget>
#include <memory>
#include <thread>

#include "stores/HistoryFile.h"

class CHistoryWndModel;
class CTrafficHistory;
class QChart;
class QDateEdit;
class QLabel;
class QTableView;

// The traffic history, read-only: the records of the History file whose start falls between
// two dates, their totals, and the bytes received and sent per day (per month or year over
// longer ranges) as a bar chart. The file is read on a thread of the window's own ("Loading…"
// meanwhile), again only when another program changed it; records added while the window is
// open show at once.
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
    void StartReading();
    void Read(HistoryReading reading);
    void SpanAll();
    void ShowChart(const QDate& from, const QDate& to);

    std::shared_ptr<CTrafficHistory> m_history;
    int m_listener = -1;
    bool m_spanAll = false;
    QDateEdit* m_from;
    QDateEdit* m_to;
    CHistoryWndModel* m_model;
    QTableView* m_records;
    QLabel* m_loading;
    QLabel* m_downloaded;
    QLabel* m_uploaded;
    QChart* m_chart;
    std::jthread m_reader;  // last: it ends first
};
