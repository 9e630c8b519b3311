#pragma once
// A code of a record kept by one of the record browsers (incoming or outgoing letters,
// correspondents, templates), optionally limited to active rows. Its list is that browser.
// Forms name it Z_SH_0, Z_SH_1 ...

#include "LookupField.h"
#include "LookupSource.h"

class RecordLookupField : public LookupField
{
    Q_OBJECT
    Q_PROPERTY(int browserKind READ browserKind WRITE setBrowserKind)
    Q_PROPERTY(int archiveFilter READ archiveFilter WRITE setArchiveFilter)

public:
    explicit RecordLookupField(QWidget *parent = nullptr);

    // 1 incoming letters, 2 outgoing letters, 3 correspondents, 4 letter templates.
    int browserKind() const { return m_kind; }
    void setBrowserKind(int kind) { m_kind = kind; }
    // 0 or more: only rows whose BGN equals it are found; negative: no filter.
    int archiveFilter() const { return m_bgn; }
    void setArchiveFilter(int bgn) { m_bgn = bgn; }

    LookupSource source() const;

protected:
    QVariant findTitle(qint64 code) const override;
    qint64 showList() override;

private:
    int m_kind = 0;
    int m_bgn = 1;
};
