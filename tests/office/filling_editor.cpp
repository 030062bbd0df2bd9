// The editor's side of a report, for the test of what SIGTERM leaves: started as the editor
// starts (the signals that end the program set to end its private office first), with its
// private office on the profile folder given, it fills a spreadsheet without end. It prints
//   filling <office process id>
// once the first rows are written, and fills on until a signal ends it (two minutes at most).

#include "office/calc.h"
#include "office/open_office.h"
#include "office/uno_office.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: filling_editor <profile folder>\n");
        return 2;
    }
    office::EndOfficesOnSignals();
    office::UnoOfficeOptions options;
    options.ProfileRoot = QString::fromLocal8Bit(argv[1]);
    office::UnoOffice bridge(options);
    office::TOOCalc calc(bridge);
    calc.Connect(true);
    if (!calc.IsConnected()) {
        std::fprintf(stderr, "no office: %s\n", qPrintable(bridge.LastConnectError()));
        return 1;
    }
    calc.Open(QString());
    office::TOOCalcSheet& sheet = calc.Sheets().GetByIndex(0);
    QElapsedTimer clock;
    clock.start();
    for (int n = 1; clock.elapsed() < 120000; ++n) {
        const int row = n % 1000 + 1;
        sheet.Cells(row, 1).SetString(QStringLiteral("Комната %1").arg(n));
        sheet.Cells(row, 2).SetValue(n * 0.5);
        if (n == 20) {
            std::printf("filling %lld\n", static_cast<long long>(bridge.ProcessId()));
            std::fflush(stdout);
        }
    }
    return 1;
}
