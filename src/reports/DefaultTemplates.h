#pragma once
// The report groups of the program and the template each group starts with, so that every
// window prints out of the box. The firm changes them in the designer like any template.
#include "ReportModel.h"

#include <QList>
#include <QString>

class TDatabase;

enum class TGroupKind {
    Bill,   // a bill: header row d0, lines d1
    List,   // a dictionary list: rows d0
    Report, // a report or summary: rows d0, conditions d1
    Book,   // a book or statement printed through PrintBook: rows d0, period in variables
};

struct TReportGroupInfo {
    int Group;
    QString Title;
    TGroupKind Kind;
};

// Every report group printed by a window of the program.
const QList<TReportGroupInfo>& ReportGroups();
const TReportGroupInfo* FindReportGroup(int group);

// The starting template of a group (an empty report for an unknown group).
TReport DefaultTemplate(int group);

// Adds the default template (titled with the group's title) to every group of ReportGroups()
// that has no template in db; returns how many were added. One transaction.
int AddMissingTemplates(TDatabase& db);
// Gives every stored template that is still exactly a default of an earlier build since mended
// (the transfer bill's, the stock ledger's) the group's current default; a template the firm
// changed is kept. Returns how many were renewed. Runs inside the caller's transaction.
int RenewRetiredDefaults(TDatabase& db);
// Called for every new database.
void CreateDefaultTemplates(TDatabase& db);
