/*
 * Holds rows of a string key and positional values: value i is role UserRole + i and the key is
 * DisplayRole. setRows removes rows whose key left, scanning from the back. It then walks the
 * input, inserting new keys, moving found ones into place, and copying values only when some
 * position differs.
 */
#include "core/KeyedRowsModel.h"

#include <QSet>

KeyedRowsModel::KeyedRowsModel(QList<QByteArray> roleNames, QObject *parent)
    : QAbstractListModel(parent), m_roleNames(std::move(roleNames)) {}

int KeyedRowsModel::role(const QByteArray &name) const {
  const qsizetype i = m_roleNames.indexOf(name);
  // An unknown name gives -1; the third name gives UserRole + 2.
  return i < 0 ? -1 : Qt::UserRole + int(i);
}

int KeyedRowsModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (int i = 0; i < m_roleNames.size(); ++i) names.insert(Qt::UserRole + i, m_roleNames.at(i));
  return names;
}

QVariant KeyedRowsModel::data(const QModelIndex &index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const Row &row = m_rows.at(index.row());
  if (role == Qt::DisplayRole) return row.key;
  const int i = role - Qt::UserRole;
  // A role beyond the row's values yields an empty QVariant.
  return i >= 0 && i < row.values.size() ? row.values.at(i) : QVariant();
}

void KeyedRowsModel::setRows(const QList<Row> &rows) {
  const int before = int(m_rows.size());

  QSet<QString> wanted;
  wanted.reserve(rows.size());
  for (const Row &row : rows) wanted.insert(row.key);
  for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
    if (wanted.contains(m_rows.at(i).key)) continue;
    beginRemoveRows({}, i, i);
    m_rows.removeAt(i);
    endRemoveRows();
  }

  for (int i = 0; i < rows.size(); ++i) {
    const Row &next = rows.at(i);
    int found = -1;
    for (int j = i; j < m_rows.size(); ++j)
      if (m_rows.at(j).key == next.key) {
        found = j;
        break;
      }
    if (found < 0) {
      beginInsertRows({}, i, i);
      m_rows.insert(i, next);
      endInsertRows();
      continue;
    }
    if (found != i) {
      beginMoveRows({}, found, found, {}, i);
      m_rows.move(found, i);
      endMoveRows();
    }
    Row &current = m_rows[i];
    QList<int> changed;
    for (int r = 0; r < next.values.size(); ++r)
      if (r >= current.values.size() || current.values.at(r) != next.values.at(r))
        changed.append(Qt::UserRole + r);
    if (changed.isEmpty()) continue;
    current.values = next.values;
    Q_EMIT dataChanged(index(i), index(i), changed);
  }
  // This fires only when the net size changed, so swapping one key for another emits no
  // countChanged.
  if (m_rows.size() != before) Q_EMIT countChanged();
}
