#pragma once
// This program's own schema versions. A database made by an earlier build records an older
// version in dbversion; the steps below carry it forward, one version at a time, inside one
// transaction. Every change to the schema raises kSchemaVersion and adds its step here, with
// a test that upgrades a database of the previous version holding data.
#include "RecordSet.h"

#include <functional>
#include <vector>

class TDatabase;

struct TSchemaStep {
    int From = 0;        // the step turns a database of version From into From + 1
    QString Description; // shown while the step runs
    std::function<void(TDatabase&)> Apply;
};

// The steps from version 1 to kSchemaVersion, in order.
const std::vector<TSchemaStep>& SchemaSteps();

// True when db records a version of this program older than target.
bool SchemaIsOlder(TDatabase& db, int target);

// Brings db from its recorded version up to target with steps, all in one transaction: after a
// failure the database keeps its old version and rows. Throws EDatabaseError for a database
// without version, a newer one, or a missing step. progress gets (number of steps, steps done).
void UpgradeSchema(TDatabase& db, const TCalcProgressEvent& progress, const std::vector<TSchemaStep>& steps, int target);
void UpgradeSchema(TDatabase& db, const TCalcProgressEvent& progress = {});
