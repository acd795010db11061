#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A list model of plain value records (Q_GADGETs with an `id` property) that
// applies a new list by diffing on identity: rows that left are removed, new
// rows inserted, moved rows moved and changed rows updated in place. An equal
// list emits nothing, and a row keeps its delegate (hover, unfolded state)
// across refreshes. The model is never reset for a refresh.
class KeyedListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  explicit KeyedListModel(QObject *parent = nullptr);

  template <typename T>
  void setItems(const QList<T> &items) {
    QList<QVariant> rows;
    rows.reserve(items.size());
    for (const T &item : items) rows.append(QVariant::fromValue(item));
    applyRows(rows, &T::staticMetaObject);
  }
  template <typename T>
  T at(int row) const { return m_rows.at(row).template value<T>(); }

  int count() const { return int(m_rows.size()); }
  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  Q_INVOKABLE QVariant get(int row) const;

 Q_SIGNALS:
  void countChanged();

 private:
  void applyRows(const QList<QVariant> &rows, const QMetaObject *meta);
  QString keyOf(const QVariant &row) const;

  QList<QVariant> m_rows;
  const QMetaObject *m_meta = nullptr;
  int m_idProperty = -1;
};
