#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A list model whose rows are a key and one value per named role, applied by
// diffing on the key: rows that left are removed, new ones inserted, moved
// ones moved, and a kept row reports dataChanged with just the roles whose
// value differs. An equal list emits nothing, so every delegate (its hover,
// its unfolded state) survives a refresh; the model is never reset.
class KeyedRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(int count READ count NOTIFY countChanged)
 public:
  struct Row {
    QString key;
    QList<QVariant> values;  // one per role, in the order of the role names
  };

  // Role i is Qt::UserRole + i.
  explicit KeyedRowsModel(QList<QByteArray> roleNames, QObject *parent = nullptr);

  void setRows(const QList<Row> &rows);
  const QList<Row> &rows() const { return m_rows; }
  // The role of a name, or -1.
  int role(const QByteArray &name) const;

  int count() const { return int(m_rows.size()); }
  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void countChanged();

 private:
  QList<QByteArray> m_roleNames;
  QList<Row> m_rows;
};
