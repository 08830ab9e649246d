// Walking a finder's result list from the bill on show.
#include "ui/bills/BillFinder.h"

#include <gtest/gtest.h>

TEST(FinderCursor, StepsFromTheBillOnShowAndStopsAtTheEnds)
{
    // Positions are by list order. For example, 9 sits at index 2, between 3 and 4.
    const QVector<int> ids{7, 3, 9, 4};
    struct Case {
        const char* Name;
        int Opened;  // the bill the finder opened
        int Current; // the bill on show when stepping
        int Delta;
        int Expected;
    };
    // Example: opened 7 but showing 9 means stepping +1 from index 2 gives 4. When the bill shown
    // is not listed, the row last reached (9, index 2) steps −1 to 3.
    const Case cases[] = {
        {"next from the opened row", 3, 3, +1, 9},
        {"prior from the opened row", 3, 3, -1, 7},
        {"prior at the first row stays", 7, 7, -1, 7},
        {"next at the last row stays", 4, 4, +1, 4},
        {"the bill on show decides when listed", 7, 9, +1, 4},
        {"a bill not listed steps from the row last reached", 9, 100, -1, 3},
        {"nothing reached yet: next starts at the first row", 100, 100, +1, 7},
        {"nothing reached yet: prior starts at the last row", 100, 100, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TFinderCursor cursor;
        cursor.Reset(ids, c.Opened);
        EXPECT_EQ(cursor.Step(ids, c.Current, c.Delta), c.Expected);
    }
    TFinderCursor empty;
    // An empty list yields 0 for any step.
    EXPECT_EQ(empty.Step({}, 3, +1), 0);
}
