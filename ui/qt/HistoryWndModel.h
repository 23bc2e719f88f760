#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stores/TrafficIndex.h"

// A byte count as the History window shows it: "%.2f MB" in units of 1048576 bytes.
QString MegabytesText(std::uint64_t bytes);

// The History window's list: the records of a range, read from the history's index where they
// lie, a row's texts made only when the row is drawn. Sortable by any column; by start (the
// index's own order) it needs nothing but the slice.
class CHistoryWndModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { kStart, kEnd, kDuration, kReceived, kSent, kColumns };

    explicit CHistoryWndModel(QObject* parent = nullptr);

    // The records [first, last) of the index, which must outlive the model's use of them: the
    // slice is set again after every change of the index.
    void SetSlice(const CTrafficIndex& index, std::size_t first, std::size_t last);
    // The record that the row shows.
    const TrafficRecord& RecordAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    void Order();

    const CTrafficIndex* m_index = nullptr;
    std::size_t m_first = 0;
    std::size_t m_count = 0;
    int m_sortColumn = kStart;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // Positions in the slice in the order of another column; empty when sorted by start.
    std::vector<std::uint32_t> m_order;
};
