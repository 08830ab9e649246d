/*
 * Fills a new database by creating the schema first, then the default print templates.
 */
#include "NewDatabase.h"

#include "data/Schema.h"
#include "reports/DefaultTemplates.h"

void CreateNewDatabase(TDatabase& db)
{
    CreateSchema(db);
    CreateDefaultTemplates(db);
}
