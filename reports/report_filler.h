#pragma once

// The contract between the report launcher and a report filler.

#include "common/form_wait.h"

#include <QString>

#include <functional>

namespace office {
class TOpenOffice;
} // namespace office

namespace reports {

// A filler (TReportFiller): fills the document the launcher opened and reports only through
// the messages ([0] warning, [2] error text, [3] error detail); it shows no boxes. The document
// is a TOOCalc for RunExcelReport and a TOOWriter for RunWordReport. Microsoft Office does not
// exist here, so the launcher never has a workbook to hand over and a filler has one branch.
//
// Check runs first, on the opened document: the empty text when the document holds what the
// filler needs (its sheets, its table), else what is missing. A damaged template still opens
// as some document; a filler must not write into it.
struct ReportFiller {
    std::function<void(office::TOpenOffice& document, common::TMessages& messages)> Fill;
    std::function<QString(office::TOpenOffice& document)> Check;
};

} // namespace reports
