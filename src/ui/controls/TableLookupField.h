#pragma once
// A code from any lookup table, with its title beside it; the list is the lookup picker,
// where values can also be added, edited and deleted. Forms name it Z_Select_0, Z_Select_1 ...

#include "LookupField.h"
#include "LookupSource.h"

class TableLookupField : public LookupField
{
    Q_OBJECT
    Q_PROPERTY(QString sqlPlus READ sqlPlus)
    Q_PROPERTY(QString connectionName READ connectionName WRITE setConnectionName)

public:
    explicit TableLookupField(QWidget *parent = nullptr);

    // The extra condition of every statement the field and its picker build: a clause that
    // begins with a space and a connective, one "?" per value (" AND ID_AM = ?", {3}).
    QString sqlPlus() const { return m_sqlPlus; }
    QVariantList sqlPlusValues() const { return m_sqlPlusValues; }
    void setSqlPlus(const QString &clause, const QVariantList &values);

    // "CON" in any letter case: the shared connection. A field with any other value has no
    // connection: it finds no titles and opens no list.
    QString connectionName() const { return m_con; }
    void setConnectionName(const QString &name) { m_con = name; }

    LookupSource source() const;

protected:
    QVariant findTitle(qint64 code) const override;
    qint64 showList() override;

private:
    bool connected() const;

    QString m_sqlPlus;
    QVariantList m_sqlPlusValues;
    QString m_con = QStringLiteral("CON");
};
