#pragma once
// Drawing a layout over rows, and the four ways out: print preview, the default printer
// without a dialog, the printer dialog, a PDF file. The preview and the printer dialog
// are modal and run through ui::run_modal, so tests answer them without a display.
// Failures come back as values with a message for the user; nothing here throws.

#include <QString>
#include <vector>

#include "platform/report/layout.h"
#include "platform/report/row.h"
#include "platform/result.h"

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace report {

// Draws every page on `device`, which must be set to the layout's page (page_layout())
// with its origin at the paper's corner. Returns the number of pages drawn.
platform::Result<int> render(const Layout& layout, const std::vector<Row>& rows,
                             QPagedPaintDevice& device);

// Sets a printer to the layout's paper, full page, job name = layout name.
void prepare_printer(const Layout& layout, QPrinter& printer);

// Writes the report as a PDF file at `path` (replaced whole, never left half written).
platform::Status to_pdf(const Layout& layout, const std::vector<Row>& rows, const QString& path);

// Shows the print preview (objectName "print_preview"); from there the user may print.
// `title` is its caption, a title a person reads ("Certificato"); without one it is the
// layout's name. Prints that must say whether they printed go through print.h instead.
platform::Status preview(const Layout& layout, const std::vector<Row>& rows,
                         QWidget* parent = nullptr, const QString& title = {});

// Prints on the system's default printer without asking. No printer installed: an error.
platform::Status to_default_printer(const Layout& layout, const std::vector<Row>& rows);

// Asks for a printer with the printer dialog (objectName "print_dialog") and prints
// there. True when printed, false when the user cancelled.
platform::Result<bool> with_printer_dialog(const Layout& layout, const std::vector<Row>& rows,
                                           QWidget* parent = nullptr);

}  // namespace report
