/*
 * A table model that keeps no records of its own. rowCount comes from m_rows, the count last told
 * to the view, and each cell's text is asked of CHistoryWindow only when it is drawn. Changed
 * turns the behaviour's three kinds of change into a reset, a layout change, or a single insert,
 * removal or update of the last row.
 */
#include "ui/qt/HistoryWndModel.h"

namespace {

QVariant AlignmentOf(int column) {
    // Number columns are aligned right, the others left; both are centred vertically.
    return QVariant::fromValue(CHistoryWindow::IsNumber(column) ? Qt::AlignRight | Qt::AlignVCenter
                                                                : Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

CHistoryWndModel::CHistoryWndModel(CHistoryWindow& window, QObject* parent)
    : QAbstractTableModel(parent), m_window(window) {}

void CHistoryWndModel::Changed(CHistoryWindow::Change change) {
    const int rows = static_cast<int>(m_window.RowCount());
    switch (change) {
        case CHistoryWindow::Change::Rows:
            beginResetModel();
            // m_rows changes between begin and end, so the view sees the old count before the
            // change and the new one after.
            m_rows = rows;
            endResetModel();
            break;
        case CHistoryWindow::Change::Order:
            // An empty parents list means the whole table; the sort hint tells the view that only
            // the row order changed.
            emit layoutAboutToBeChanged({}, VerticalSortHint);
            emit layoutChanged({}, VerticalSortHint);
            break;
        case CHistoryWindow::Change::Summary:
            // Only the running connection's row, the last, comes, goes or changes.
            if (rows > m_rows) {
                beginInsertRows({}, m_rows, rows - 1);
                m_rows = rows;
                endInsertRows();
            } else if (rows < m_rows) {
                // With 10 rows known and 9 now, only row 9 is removed.
                beginRemoveRows({}, rows, m_rows - 1);
                m_rows = rows;
                endRemoveRows();
            } else if (rows > 0) {
                // With the count unchanged, every cell of the last row is redrawn; an empty table
                // needs nothing.
                emit dataChanged(index(rows - 1, 0), index(rows - 1, kColumns - 1));
            }
            break;
    }
}

const TrafficRecord& CHistoryWndModel::RecordAt(int row) const {
    return m_window.RecordAt(static_cast<std::size_t>(row));
}

int CHistoryWndModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int CHistoryWndModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant CHistoryWndModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole) {
        // Alignment is answered before the index is checked, for any column.
        return AlignmentOf(index.column());
    }
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return QString::fromStdString(
        m_window.Cell(static_cast<std::size_t>(index.row()), index.column()));
}

QVariant CHistoryWndModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        // Over its values: a number's header stands at the right, where the numbers end.
        return AlignmentOf(section);
    }
    // Any other role, or a section outside the columns, has no header.
    if (role != Qt::DisplayRole || section < 0 || section >= kColumns) {
        return {};
    }
    return QString(CHistoryWindow::Title(section));
}

void CHistoryWndModel::sort(int column, Qt::SortOrder order) {
    // The window calls back through Changed once it has sorted, so the view is told from there.
    m_window.Sort(column, order == Qt::DescendingOrder);  // the window resets the model
}
