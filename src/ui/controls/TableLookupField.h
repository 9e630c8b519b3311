#pragma once
// A code from any lookup table, with its title beside it; the list is the lookup picker,
// where values can also be added, edited and deleted. Forms name it Z_Select_0, Z_Select_1 ...

#include "LookupField.h"
#include "LookupSource.h"

class TableLookupField : public LookupField
{
    Q_OBJECT
    Q_PROPERTY(QString connectionName READ connectionName WRITE setConnectionName)

public:
    explicit TableLookupField(QWidget *parent = nullptr);

    // Conditions that every statement of the field and its picker also requires, all of them
    // ({{"ID_AM", SqlCondition::Equal, 3}}: the streets of region 3).
    SqlConditions extraConditions() const { return m_extraConditions; }
    void setExtraConditions(const SqlConditions &conditions) { m_extraConditions = conditions; }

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

    SqlConditions m_extraConditions;
    QString m_con = QStringLiteral("CON");
};
