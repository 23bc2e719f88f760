#include "ui/qt/HistoryWndModel.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>

#include "ui/StatisticsText.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

// A record's times are local wall-clock times counted from 1601 in units of 100 ns; they are
// shown as they are, without any time-zone conversion.
QString Stamp(const FILETIME& time) {
    const std::uint64_t seconds = FileTimeTicks(time) / kTicksPerSecond;
    const QDate day = QDate(1601, 1, 1).addDays(static_cast<qint64>(seconds / 86400));
    return day.toString("yyyy-MM-dd") + ' ' +
           QTime(0, 0).addSecs(static_cast<int>(seconds % 86400)).toString("hh:mm:ss");
}

// Whole seconds; negative for a record whose end lies before its start (a clock set back).
std::int64_t Seconds(const TrafficRecord& record) {
    return static_cast<std::int64_t>(FileTimeTicks(record.ftEnd) / kTicksPerSecond) -
           static_cast<std::int64_t>(FileTimeTicks(record.ftStart) / kTicksPerSecond);
}

bool IsNumber(int column) {
    return column == CHistoryWndModel::kDuration || column == CHistoryWndModel::kReceived ||
           column == CHistoryWndModel::kSent;
}

}  // namespace

QString MegabytesText(std::uint64_t bytes) {
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 2) + " MB";
}

CHistoryWndModel::CHistoryWndModel(QObject* parent) : QAbstractTableModel(parent) {}

void CHistoryWndModel::SetSlice(const CTrafficIndex& index, std::size_t first, std::size_t last) {
    beginResetModel();
    m_index = &index;
    m_first = first;
    m_count = last - first;
    Order();
    endResetModel();
}

const TrafficRecord& CHistoryWndModel::RecordAt(int row) const {
    auto position = static_cast<std::size_t>(row);
    if (!m_order.empty()) {
        position = m_order[position];
    } else if (m_sortOrder == Qt::DescendingOrder) {
        position = m_count - 1 - position;
    }
    return m_index->Records()[m_first + position];
}

int CHistoryWndModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_count);
}

int CHistoryWndModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant CHistoryWndModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(IsNumber(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    const TrafficRecord& record = RecordAt(index.row());
    switch (index.column()) {
        case kStart:
            return Stamp(record.ftStart);
        case kEnd:
            return Stamp(record.ftEnd);
        case kDuration: {
            // A record whose end lies before its start has no duration to show.
            const std::int64_t seconds = Seconds(record);
            return seconds >= 0 ? QString::fromStdString(FormatDuration(seconds)) : QString("-");
        }
        case kReceived:
            return MegabytesText(record.dwReceived);
        case kSent:
            return MegabytesText(record.dwSent);
        default:
            return {};
    }
}

QVariant CHistoryWndModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        // Over its values: a number's header stands at the right, where the numbers end.
        return QVariant::fromValue(IsNumber(section) ? Qt::AlignRight | Qt::AlignVCenter
                                                     : Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char* const kTitles[kColumns] = {"Start", "End", "Duration", "Received", "Sent"};
    return section >= 0 && section < kColumns ? QString(kTitles[section]) : QVariant();
}

void CHistoryWndModel::sort(int column, Qt::SortOrder order) {
    beginResetModel();
    m_sortColumn = column;
    m_sortOrder = order;
    Order();
    endResetModel();
}

void CHistoryWndModel::Order() {
    m_order.clear();
    if (m_sortColumn == kStart || m_index == nullptr) {
        return;  // the index's own order, read forwards or backwards
    }
    m_order.resize(m_count);
    std::iota(m_order.begin(), m_order.end(), 0u);
    const TrafficRecord* records = m_index->Records().data() + m_first;
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    const auto sortBy = [&](auto field) {
        // Equal values keep the order of their start.
        std::stable_sort(m_order.begin(), m_order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return descending ? field(records[b]) < field(records[a])
                              : field(records[a]) < field(records[b]);
        });
    };
    switch (m_sortColumn) {
        case kEnd:
            sortBy([](const TrafficRecord& r) { return FileTimeTicks(r.ftEnd); });
            break;
        case kDuration:
            sortBy([](const TrafficRecord& r) { return Seconds(r); });
            break;
        case kReceived:
            sortBy([](const TrafficRecord& r) { return r.dwReceived; });
            break;
        default:
            sortBy([](const TrafficRecord& r) { return r.dwSent; });
            break;
    }
}
