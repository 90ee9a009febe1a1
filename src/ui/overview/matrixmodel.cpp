#include "ui/overview/matrixmodel.h"

#include "data/entry/completion.h"

#include <QFont>
#include <QPainter>

using overview::Levels;

MatrixModel::MatrixModel(QObject* parent) : QAbstractTableModel(parent) {}

void MatrixModel::setMatrix(overview::ClassMatrix m)
{
    if (m_matrix.sameShape(m) && rowCount() > 0) {
        m_matrix = std::move(m);
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_matrix = std::move(m);
    endResetModel();
}

int MatrixModel::pupilAt(const QModelIndex& index) const
{
    return index.isValid() && index.row() < m_matrix.pupils.size() && index.column() < m_matrix.courses.size()
               ? index.row()
               : -1;
}

int MatrixModel::courseAt(const QModelIndex& index) const
{
    return pupilAt(index) >= 0 ? index.column() : -1;
}

int MatrixModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_matrix.pupils.isEmpty() ? 0 : int(m_matrix.pupils.size()) + Levels + 1;
}

int MatrixModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_matrix.courses.isEmpty() ? 0 : int(m_matrix.courses.size()) + Levels + 1;
}

QVariant MatrixModel::cellData(const overview::Cell& cell, int role) const
{
    if (!cell.present)
        return role == Qt::ToolTipRole ? QVariant(QStringLiteral("ردیف نمره ای برای این درس نیست"))
                                       : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return overview::levelLabel(cell.level);
    case Qt::BackgroundRole:
        return overview::levelColour(cell.level);
    case Qt::ForegroundRole:
        return QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ToolTipRole: {
        QStringList lines{overview::levelName(cell.level)};
        for (const QString& s : cell.sentences)
            if (!s.trimmed().isEmpty())
                lines << s;
        return lines.join(QLatin1Char('\n'));
    }
    case LevelRole:
        return cell.level;
    case SentencesRole:
        return cell.hasSentences();
    case BlankRole:
        return cell.level == 0;
    default:
        return QVariant();
    }
}

QVariant MatrixModel::countData(int level, int count, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return completion::persianDigits(QString::number(count));
    case Qt::EditRole:
        return count;
    case Qt::BackgroundRole:
        return overview::levelColour(level).lighter(115);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole: {
        QFont f;
        f.setBold(true);
        return f;
    }
    case LevelRole:
        return level;
    default:
        return QVariant();
    }
}

QVariant MatrixModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int pupils = int(m_matrix.pupils.size()), courses = int(m_matrix.courses.size());
    const int r = index.row(), c = index.column();
    if (r < pupils && c < courses)
        return cellData(m_matrix.at(r, c), role);
    if (r < pupils) {
        const int level = countLevel(c - courses);
        return countData(level, m_matrix.pupilCounts(r).counts[level], role);
    }
    if (c < courses) {
        const int level = countLevel(r - pupils);
        return countData(level, m_matrix.courseCounts(c).counts[level], role);
    }
    return QVariant();
}

QVariant MatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const int pupils = int(m_matrix.pupils.size()), courses = int(m_matrix.courses.size());
    if (orientation == Qt::Horizontal) {
        if (section < courses)
            return m_matrix.courses.at(section).name;
        return overview::levelName(countLevel(section - courses));
    }
    if (section < pupils)
        // The mark first makes the line right to left, so that the number stands at its right; the
        // space keeps it off the header's edge, which the style leaves without a margin there.
        return QStringLiteral("\u200F\u2002") + completion::persianDigits(QString::number(section + 1)) +
               QStringLiteral(". ") + m_matrix.pupils.at(section).name();
    return QStringLiteral("\u200F\u2002") + overview::levelName(countLevel(section - pupils));
}

void MatrixDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const bool sentences = index.data(MatrixModel::SentencesRole).toBool();
    const bool blank = index.data(MatrixModel::BlankRole).toBool();
    if (!sentences && !blank)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (blank) {
        painter->setPen(QPen(QColor(0xc0, 0x20, 0x20), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(1, 1, -2, -2));
    }
    if (sentences) {
        // The corner where reading starts: top right under right-to-left.
        const int d = qMax(4, r.height() / 4);
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect dot(rtl ? r.right() - d - 3 : r.left() + 3, r.top() + 3, d, d);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x1f, 0x3a, 0x93));
        painter->drawEllipse(dot);
    }
    painter->restore();
}
