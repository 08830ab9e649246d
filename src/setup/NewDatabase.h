#pragma once
// What a new database starts with: every table and fixed row, and a default print template
// for every report group, so that printing works out of the box.
class TDatabase;

void CreateNewDatabase(TDatabase& db);
