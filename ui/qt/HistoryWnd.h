#pragma once

#include <QWidget>

class QChart;
class QDateEdit;
class QLabel;
class QTreeWidget;

// The traffic history, read-only: the records of the History file whose start falls between
// two dates, their totals, and the bytes received and sent per day as a bar chart.
class CHistoryWnd : public QWidget {
    Q_OBJECT

  public:
    explicit CHistoryWnd(QWidget* parent = nullptr);

    // Sets the range to span every record up to today and shows it.
    void ShowAll();
    void SetRange(const QDate& from, const QDate& to);
    // Shows the records of the chosen range as the history holds them now.
    void Refresh();

  private:
    QDateEdit* m_from;
    QDateEdit* m_to;
    QTreeWidget* m_records;
    QLabel* m_downloaded;
    QLabel* m_uploaded;
    QChart* m_chart;
};
