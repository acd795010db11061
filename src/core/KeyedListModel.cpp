/*
 * Exposes a list of gadget values to QML: modelData holds the whole value, DisplayRole its id, and
 * each property gets its own role. setItems wraps the records as QVariants for applyRows.
 * applyRows records the gadget's meta-object, drops rows whose id left, then walks the input. At
 * each position it inserts, moves or replaces a row until m_rows equals the input.
 */
#include "core/KeyedListModel.h"

#include <QMetaProperty>

namespace {
constexpr int kModelDataRole = Qt::UserRole;
}

KeyedListModel::KeyedListModel(QObject *parent) : QAbstractListModel(parent) {}

int KeyedListModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> KeyedListModel::roleNames() const {
  QHash<int, QByteArray> names{{kModelDataRole, "modelData"}};
  if (m_meta)
    for (int i = 0; i < m_meta->propertyCount(); ++i)
      names.insert(kModelDataRole + 1 + i, m_meta->property(i).name());
  return names;
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const QVariant &row = m_rows.at(index.row());
  if (role == kModelDataRole) return row;
  if (role == Qt::DisplayRole) return keyOf(row);
  int prop = role - kModelDataRole - 1;
  if (!m_meta || prop < 0 || prop >= m_meta->propertyCount()) return {};
  // readOnGadget reads from the variant's stored value, which must be of the type recorded in
  // m_meta.
  return m_meta->property(prop).readOnGadget(row.constData());
}

QVariant KeyedListModel::get(int row) const {
  return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariant();
}

QString KeyedListModel::keyOf(const QVariant &row) const {
  return m_meta->property(m_idProperty).readOnGadget(row.constData()).toString();
}

void KeyedListModel::applyRows(const QList<QVariant> &rows, const QMetaObject *meta) {
  if (m_meta != meta) {
    // The roles follow the record type, which is fixed for one model's life.
    m_meta = meta;
    m_idProperty = meta->indexOfProperty("id");
    Q_ASSERT(m_idProperty >= 0);
  }
  const int before = int(m_rows.size());

  QSet<QString> wanted;
  for (const QVariant &row : rows) wanted.insert(keyOf(row));
  // Removing from the back keeps the indices of rows not yet checked valid.
  for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
    if (wanted.contains(keyOf(m_rows.at(i)))) continue;
    beginRemoveRows({}, i, i);
    m_rows.removeAt(i);
    endRemoveRows();
  }

  for (int i = 0; i < rows.size(); ++i) {
    const QString key = keyOf(rows.at(i));
    int found = -1;
    // Rows before i already match the input, so the search starts at i. Moving from found to i
    // shifts the rows in between down by one.
    for (int j = i; j < m_rows.size(); ++j)
      if (keyOf(m_rows.at(j)) == key) {
        found = j;
        break;
      }
    if (found < 0) {
      beginInsertRows({}, i, i);
      m_rows.insert(i, rows.at(i));
      endInsertRows();
      continue;
    }
    if (found != i) {
      beginMoveRows({}, found, found, {}, i);
      m_rows.move(found, i);
      endMoveRows();
    }
    // Values are compared whole, so any differing property reports the row with all roles.
    if (m_rows.at(i) != rows.at(i)) {
      m_rows[i] = rows.at(i);
      Q_EMIT dataChanged(index(i), index(i));
    }
  }
  if (m_rows.size() != before) Q_EMIT countChanged();
}
