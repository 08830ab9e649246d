#pragma once
// The firm's own entries of the 工具 menu (table link).
#include "data/RecordSet.h"

#include <QString>

struct TLink {
    int Id = -1; // -1 for a new link
    int GroupId = 0;
    QString Title;
    QString lpFile; // "IEXPLORE.EXE" marks a web link; lpParameters then holds the address
    QString lpParameters;
    QString Note;
    bool IsWebLink() const { return lpFile.compare(QStringLiteral("IEXPLORE.EXE"), Qt::CaseInsensitive) == 0; }
};

bool LoadLink(TLink& link, int id);
bool InsertLink(const TLink& link);
bool UpdateLink(const TLink& link);
bool DeleteLink(const TLink& link);
// The editor's checks in order; empty when the link may be stored.
QStringList CheckLink(const TLink& link);

class TLinkSet : public TRecordSet {
    Q_OBJECT
public:
    explicit TLinkSet(QObject* owner = nullptr);
    void OpenAll();
    TField* IdFld;
    TField* TitleFld;
    TField* lpFileFld;
    TField* lpParametersFld;
    TField* NoteFld;
};
