/*
 * Checks the command line and hands the directory to runReport, whose result becomes the exit
 * status.
 */
#include "host/BatchReport.h"

#include <iostream>

// kestrimbard-batch-report OUTDIR: the report on the games scripts/batch.sh played into OUTDIR.
int main(int argc, char **argv)
{
    // The count is tested first, so argv[1] is read only when it exists. Asking for help also
    // exits with 2.
    if (argc != 2 || std::string(argv[1]) == "--help")
    {
        std::cerr << "usage: kestrimbard-batch-report OUTDIR\n"
                     "  tabulates OUTDIR/series/*/results.jsonl, checks the series' history and observation files\n"
                     "  and writes the report to OUTDIR/summary.md; exits 1 when a game crashed or a record is missing\n";
        return 2;
    }
    return host::batch::runReport(argv[1], std::cout, std::cerr);
}
