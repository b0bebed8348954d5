#pragma once

#include "page_document.h"

#include <QPageSize>

#include <functional>

class QPagedPaintDevice;

// The pages of a report painted: Qt GUI, with its fonts, which only the outputs on
// paper (a PDF file, a printer) load.
namespace salary::reports {

// Letter where the locale's country uses it, else A4.
QPageSize pageSizeFor(const QLocale& locale);

// Called before each page is painted with its number and the number of pages; false
// stops the painting.
using PageProgress = std::function<bool(int page, int pages)>;

// Paints the document onto a PDF writer or a printer, from its first page, a page at a
// time: the rows of a table are read once to measure the columns and again to paint
// them, the number of pages following from the number of rows. False when progress
// stopped it, the rows could not be read or the device could not be painted on.
bool paintDocument(const PageDocument& doc, QPagedPaintDevice* device, const QLocale& locale,
                   const PageProgress& progress = {});

// The document as a PDF file in the locale's paper size, whole or not at all: 0600
// when it is personal, else as the umask lets. Without force, a file already at path
// is kept (the window's file dialog asks before the user picks one); with it, a link
// there is replaced, never its target. False with *error set when the file cannot be
// written.
bool writePdf(const PageDocument& doc, const QString& path, const QLocale& locale, QString* error,
              bool force = true);

}  // namespace salary::reports
