/*
 * Lays a report out on pages and paints it, onto a given device or into a PDF file. Each table is
 * first measured into a TableLayout, in the device's own pixels. One page walk then runs twice
 * over the blocks: with a page total of 0 it draws nothing and only counts, and with the counted
 * total it paints and can name that total in the footers. Both walks must move down by the same
 * heights, or the footers would be wrong. While painting, a false from the row reader, the
 * progress callback or the device stops the walk and is passed up.
 */
#include "page_painting.h"

#include "model/export_files.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace salary::reports {
namespace {

// Sizes in points become pixels only through font metrics made for the target device, so the
// layout keeps its proportions at other resolutions.
constexpr qreal kBodyPoints = 9;
constexpr qreal kTitlePoints = 14;
constexpr qreal kFootPoints = 8;
constexpr qreal kMarginMillimetres = 15;

QFont fontOf(qreal points, bool bold) {
    // The style hint lets Qt pick another sans-serif face where this family is not installed.
    // Measuring and painting both take their fonts from here, so the widths still match.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A table's type, column widths and number of rows, measured once for both passes.
struct TableLayout {
    QFont plain, bold;
    qreal lineHeight = 0, gap = 0, indentStep = 0;
    std::vector<qreal> widths;
    bool wraps = false;  // some cells are wider than their column and take more lines
    // Counted while measuring, so that a table that does not wrap need not be read again just to
    // count its pages.
    qint64 rows = 0;
};

// A reader, when set, wins over the rows held in the table. It is called for measuring, for
// painting and, when the table wraps, for counting too, so it must be able to give the same rows
// from the first one up to three times.
bool forEachRow(const PageTable& table, const std::function<bool(const PageRow&)>& take) {
    if (table.readRows)
        return table.readRows(take);
    for (const PageRow& row : table.rows)
        if (!take(row))
            return false;
    return true;
}

// The lines of a cell in a column `width` wide: broken between words, and a word wider
// than the column between its letters.
QStringList wrapped(const QString& text, qreal width, const QFontMetricsF& m) {
    QStringList lines;
    QString line;
    // Adds a word to the current line, or ends that line and starts a new one. The word then goes
    // in letter by letter, which leaves a word that fits the column whole and cuts only a wider
    // one; the next word can follow the rest of a cut one.
    const auto put = [&](const QString& word) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        if (m.horizontalAdvance(longer) <= width) {
            line = longer;
            return;
        }
        if (!line.isEmpty())
            lines << line;
        line.clear();
        for (const QChar c : word) {
            // An empty line takes a letter even when the column is narrower than it, so no letter
            // is lost and no empty line is put out.
            if (!line.isEmpty() && m.horizontalAdvance(line + c) > width) {
                lines << line;
                line.clear();
            }
            line += c;
        }
    };
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
        put(word);
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

// The widest word of text.
qreal widestWord(const QString& text, const QFontMetricsF& m) {
    qreal widest = 0;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
        widest = std::max(widest, m.horizontalAdvance(word));
    return widest;
}

// Shares room out among columns that want `wanted` each: the narrow ones first get all
// they want, the rest equal shares.
std::vector<qreal> shared(const std::vector<qreal>& wanted, qreal room) {
    std::vector<std::size_t> order(wanted.size());
    for (std::size_t c = 0; c < order.size(); ++c)
        order[c] = c;
    // From the narrowest up, a column takes at most an equal part of what is left, and what it
    // does not need goes to the later ones. Wanting 10, 50 and 100 in a room of 90, the first
    // takes 10 of its 30, and the others get 40 each of the remaining 80.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
    std::vector<qreal> given(wanted.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Held at 0 so that a negative room gives no negative widths.
        given[order[i]] = std::max<qreal>(0, std::min(wanted[order[i]], room / static_cast<qreal>(order.size() - i)));
        room -= given[order[i]];
    }
    return given;
}

// Narrows the columns to the page: each keeps at least its least width (amounts and
// single words whole), and what room is left goes to the columns that want more, the
// narrowest first, so that short texts stay on one line and the longest wrap. Where
// even the least widths do not fit, amounts stay whole and the other columns share
// what is left, the narrow ones whole, the words of the widest breaking.
void fitColumns(const PageTable& table, qreal room, const std::vector<qreal>& least, std::vector<qreal>* widths) {
    qreal leastTotal = 0, amounts = 0;
    for (std::size_t c = 0; c < least.size(); ++c) {
        leastTotal += least[c];
        amounts += table.columns[c].amount ? least[c] : 0;
    }
    if (leastTotal <= room) {
        std::vector<std::size_t> order(widths->size());
        for (std::size_t c = 0; c < order.size(); ++c)
            order[c] = c;
        // Sorted by the full width, not by what is lacking. With a room of 120, least widths of 20
        // and 30 and full widths of 60 and 100, 70 is left over: the first column takes 40 and
        // reaches 60, the second takes the last 30 and ends at 60 too.
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return (*widths)[a] < (*widths)[b]; });
        qreal left = room - leastTotal;
        for (const std::size_t c : order) {
            const qreal more = std::min(left, std::max<qreal>(0, (*widths)[c] - least[c]));
            (*widths)[c] = least[c] + more;
            left -= more;
        }
        return;
    }
    // Amount columns stay out of the sharing by wanting 0 and get their least width at the end.
    // With a room of 100, an amount of 40 and texts of at least 30 and 50, the texts share 60 and
    // get 30 each. Amounts wider than the room by themselves are shared out like the rest.
    const bool keepAmounts = amounts <= room;
    std::vector<qreal> wanted(widths->size());
    for (std::size_t c = 0; c < wanted.size(); ++c)
        wanted[c] = keepAmounts && table.columns[c].amount ? 0 : least[c];
    const std::vector<qreal> given = shared(wanted, keepAmounts ? room - amounts : room);
    for (std::size_t c = 0; c < wanted.size(); ++c)
        (*widths)[c] = given[c] + (keepAmounts && table.columns[c].amount ? least[c] : 0);
}

// False when the rows cannot be read.
bool measure(const PageTable& table, qreal pageWidth, QPaintDevice* device, TableLayout* layout) {
    TableLayout& t = *layout;
    t.plain = fontOf(kBodyPoints, false);
    t.bold = fontOf(kBodyPoints, true);
    // Made for the device, as metrics without it would be in the screen's pixels and not the
    // page's.
    const QFontMetricsF plain(t.plain, device), bold(t.bold, device);
    // The bold face sets the height for all rows, so plain and strong rows are equally high and
    // can be counted without being read.
    t.lineHeight = bold.lineSpacing() * 1.15;
    t.gap = plain.averageCharWidth() * 2;
    t.indentStep = plain.averageCharWidth() * 2;
    // A word of text breaks when it is longer than this.
    const qreal longestWhole = plain.averageCharWidth() * 12;
    t.widths.assign(table.columns.size(), 0);
    // The widths collect what keeps each column on one line; these are the narrowest it may become
    // when the table is too wide.
    std::vector<qreal> least(table.columns.size(), 0);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        t.widths[c] = bold.horizontalAdvance(table.columns[c].heading);
        least[c] = widestWord(table.columns[c].heading, bold);
    }
    t.rows = 0;
    const bool read = forEachRow(table, [&](const PageRow& row) {
        const QFontMetricsF& m = row.strong ? bold : plain;
        // A spanning row is left out, as its text runs across the columns and would otherwise
        // widen the first one. Cells beyond the table's columns are ignored.
        const std::size_t cells = row.spans ? 0 : std::min(t.widths.size(), static_cast<std::size_t>(row.cells.size()));
        for (std::size_t c = 0; c < cells; ++c) {
            const QString& cell = row.cells[static_cast<qsizetype>(c)];
            const qreal indent = c == 0 ? row.indent * t.indentStep : 0;
            const qreal width = indent + m.horizontalAdvance(cell);
            t.widths[c] = std::max(t.widths[c], width);
            // An amount's least width is its whole width. For text with an average letter of 20
            // pixels the limit is 240: a widest word of 150 asks for 150, one of 300 only for 240
            // and may be cut.
            const qreal whole = table.columns[c].amount ? width : indent + std::min(longestWhole, widestWord(cell, m));
            least[c] = std::max(least[c], whole);
        }
        ++t.rows;
        return true;
    });
    // The callback above never stops the reading, so false means that the rows could not be read.
    if (!read)
        return false;
    qreal total = 0;
    for (qreal w : t.widths)
        total += w;
    // The max keeps a table without columns from taking 1 from an unsigned 0. A table exactly as
    // wide as the page does not wrap.
    t.wraps = total + t.gap * static_cast<qreal>(std::max<std::size_t>(t.widths.size(), 1) - 1) > pageWidth;
    if (t.wraps) {
        // Narrower gaps leave the cells more room.
        t.gap = plain.averageCharWidth();
        // With the narrower gaps everything may fit after all. The wraps flag stays set then, and
        // cellLines still checks each cell's width before breaking it.
        fitColumns(table, pageWidth - t.gap * static_cast<qreal>(t.widths.size() - 1), least, &t.widths);
    }
    return true;
}

// The paint area of the device's pages, at the origin.
QRectF areaOf(QPagedPaintDevice* device) {
    // Only the size is kept, since the painter's origin already lies at the corner inside the
    // margins.
    const QRect paint = device->pageLayout().paintRectPixels(device->logicalDpiX());
    return QRectF(0, 0, paint.width(), paint.height());
}

// Walks the document page by page. The first walk only counts the pages; the second
// paints them, now that the footers can name the number of pages.
class Sheet {
public:
    // layouts: one for each block, measured for those that are tables.
    Sheet(const PageDocument& doc, const std::vector<TableLayout>& layouts, QPagedPaintDevice* device,
          QPainter* painter, const QLocale& locale, int pages, const PageProgress& progress)
        : doc_(doc), layouts_(layouts), device_(device), painter_(painter), locale_(locale), pages_(pages),
          progress_(progress) {
        area_ = areaOf(device);
        body_ = fontOf(kBodyPoints, false);
        bodyBold_ = fontOf(kBodyPoints, true);
        title_ = fontOf(kTitlePoints, true);
        foot_ = fontOf(kFootPoints, false);
        // The same formula as a table's line height, so a body line and a table line are equally
        // high.
        bodyLine_ = QFontMetricsF(bodyBold_, device).lineSpacing() * 1.15;
        // Two foot lines are kept free of the body: the page number stands in the lower one, and
        // the upper one sets it apart.
        footHeight_ = QFontMetricsF(foot_, device).lineSpacing() * 2;
    }

    // The page total doubles as the mode. A counting walk gets to at least page 1, as startPage
    // adds the page before anything else, so the painting walk is never given 0.
    bool painting() const { return pages_ > 0; }
    int pages() const { return page_; }

    bool walk() {
        if (!startPage())
            return false;
        for (std::size_t b = 0; b < doc_.blocks.size(); ++b) {
            const PageBlock& block = doc_.blocks[b];
            y_ += bodyLine_ * 0.5;
            if (!block.heading.isEmpty()) {
                // Asks for three lines though the heading takes one, so that it does not stand
                // alone at the foot: a one-line column heading and a one-line row still fit under
                // it.
                if (!room(bodyLine_ * 3))
                    return false;
                text(QRectF(0, y_, area_.width(), bodyLine_), bodyBold_, block.heading, Qt::AlignLeft);
                y_ += bodyLine_;
            }
            bool ok = true;
            if (const auto* fields = std::get_if<PageFields>(&block.body))
                ok = walkFields(*fields);
            else if (const auto* table = std::get_if<PageTable>(&block.body))
                ok = walkTable(*table, layouts_[b]);
            else
                ok = walkText(std::get<QString>(block.body));
            if (!ok)
                return false;
        }
        return true;
    }

private:
    // The painter's begin has already opened the first page, so newPage is called only from the
    // second on. The page is counted before progress is told its number, and progress is not
    // called while counting.
    bool startPage() {
        if (page_ > 0 && painting() && !device_->newPage())
            return false;
        ++page_;
        if (progress_ && painting() && !progress_(page_, pages_))
            return false;
        y_ = 0;
        const qreal titleHeight = QFontMetricsF(title_, device_).lineSpacing();
        text(QRectF(0, y_, area_.width(), titleHeight), title_, doc_.title, Qt::AlignLeft);
        text(QRectF(0, y_, area_.width(), titleHeight), body_,
             QStringLiteral("Made %1").arg(dateText(doc_.made, locale_)), Qt::AlignRight | Qt::AlignVCenter);
        y_ += titleHeight;
        text(QRectF(0, y_, area_.width(), bodyLine_), body_, doc_.period, Qt::AlignLeft);
        y_ += bodyLine_ * 1.2;
        rule(y_);
        y_ += bodyLine_ * 0.5;
        if (painting())
            text(QRectF(0, area_.height() - footHeight_ / 2, area_.width(), footHeight_ / 2), foot_,
                 QStringLiteral("Page %1 of %2").arg(page_).arg(pages_), Qt::AlignRight | Qt::AlignBottom);
        return true;
    }

    // Starts a new page unless height still fits on this one.
    bool room(qreal height) {
        // After a page break the caller goes on whether or not the height fits the new page, so a
        // tall piece cannot start page after page.
        if (y_ + height <= area_.height() - footHeight_)
            return true;
        return startPage();
    }

    // While counting the painter has not begun, so nothing may be drawn. Neither this nor rule
    // moves y_; the callers do that, in both walks.
    void text(const QRectF& box, const QFont& font, const QString& s, Qt::Alignment align) {
        if (!painting())
            return;
        painter_->setFont(font);
        painter_->drawText(box, static_cast<int>(align | Qt::AlignVCenter) | Qt::TextSingleLine, s);
    }

    void rule(qreal at) {
        if (painting())
            painter_->drawLine(QPointF(0, at), QPointF(area_.width(), at));
    }

    // The widest label plus two average letters sets one label column, so the values line up. Room
    // is asked for line by line, so a block of fields may run over a page's end.
    bool walkFields(const PageFields& fields) {
        const QFontMetricsF m(body_, device_);
        qreal labelWidth = 0;
        for (const auto& [label, value] : fields)
            labelWidth = std::max(labelWidth, m.horizontalAdvance(label));
        labelWidth += m.averageCharWidth() * 2;
        for (const auto& [label, value] : fields) {
            if (!room(bodyLine_))
                return false;
            text(QRectF(0, y_, labelWidth, bodyLine_), body_, label, Qt::AlignLeft);
            text(QRectF(labelWidth, y_, area_.width() - labelWidth, bodyLine_), bodyBold_, value, Qt::AlignLeft);
            y_ += bodyLine_;
        }
        return true;
    }

    // Measured with the font, width and wrapping used for drawing, so that y_ moves by the height
    // painted. The text is not split: when it does not fit below, it goes to a new page as a
    // whole.
    bool walkText(const QString& s) {
        const QFontMetricsF m(body_, device_);
        const QRectF box = m.boundingRect(QRectF(0, 0, area_.width(), area_.height()), Qt::TextWordWrap, s);
        if (!room(box.height()))
            return false;
        if (painting()) {
            painter_->setFont(body_);
            painter_->drawText(QRectF(0, y_, area_.width(), box.height()), Qt::TextWordWrap, s);
        }
        y_ += box.height();
        return true;
    }

    // The lines of each cell of a row, one line each unless the table wraps.
    std::vector<QStringList> cellLines(const TableLayout& t, const QStringList& cells, const QFont& font, int indent,
                                       bool spans = false) const {
        std::vector<QStringList> lines;
        const QFontMetricsF m(font, device_);
        // Cells past the last column are dropped, and a shorter row gives fewer entries.
        for (std::size_t c = 0; c < t.widths.size() && c < static_cast<std::size_t>(cells.size()); ++c) {
            const QString& cell = cells[static_cast<qsizetype>(c)];
            if (spans) {
                lines.push_back({cell});
                break;
            }
            // The indent comes off the first column's width, as tableRow shifts the text right by
            // the same amount.
            const qreal width = t.widths[c] - (c == 0 ? indent * t.indentStep : 0);
            lines.push_back(t.wraps && m.horizontalAdvance(cell) > width ? wrapped(cell, width, m) : QStringList{cell});
        }
        return lines;
    }

    // The cell with the most lines sets the height. A row without cells still takes one line,
    // which the quick count in walkTable relies on.
    static qreal heightOf(const TableLayout& t, const std::vector<QStringList>& lines) {
        qsizetype most = 1;
        for (const QStringList& l : lines)
            most = std::max(most, l.size());
        return t.lineHeight * static_cast<qreal>(most);
    }

    void tableRow(const PageTable& table, const TableLayout& t, const std::vector<QStringList>& lines,
                  const QFont& font, int indent) {
        if (painting()) {
            // Drawn at a point: laying each cell out in a box costs several times more, and
            // each line is known to fit its column.
            painter_->setFont(font);
            const QFontMetricsF m(font, device_);
            // Centres the type in its line: with a line height of 46, a font height of 40 and an
            // ascent of 32, the baseline lies 3 + 32 = 35 below y_.
            const qreal baseline = y_ + (t.lineHeight - m.height()) / 2 + m.ascent();
            qreal x = 0;
            for (std::size_t c = 0; c < lines.size(); ++c) {
                for (qsizetype l = 0; l < lines[c].size(); ++l) {
                    const QString& line = lines[c][l];
                    if (line.isEmpty())
                        continue;
                    const qreal left = table.columns[c].amount ? x + t.widths[c] - m.horizontalAdvance(line)
                                                               : x + (c == 0 ? indent * t.indentStep : 0);
                    painter_->drawText(QPointF(left, baseline + t.lineHeight * static_cast<qreal>(l)), line);
                }
                x += t.widths[c] + t.gap;
            }
        }
        // Outside the painting branch, as the counting walk must move down too.
        y_ += heightOf(t, lines);
    }

    std::vector<QStringList> headingLines(const PageTable& table, const TableLayout& t) const {
        QStringList cells;
        for (const PageColumn& c : table.columns)
            cells << c.heading;
        return cellLines(t, cells, t.bold, 0);
    }

    void headings(const PageTable& table, const TableLayout& t) {
        tableRow(table, t, headingLines(table, t), t.bold, 0);
        rule(y_);
    }

    // Starts a new page, headed again, when a row of that height does not fit on this
    // one.
    bool roomForRow(const PageTable& table, const TableLayout& t, qreal height) {
        // Must be asked before any of the row is drawn, since it may move y_ to the top of a new
        // page.
        if (y_ + height <= area_.height() - footHeight_)
            return true;
        if (!startPage())
            return false;
        headings(table, t);
        return true;
    }

    bool walkTable(const PageTable& table, const TableLayout& t) {
        // Room for the headings and one more line, so that they are not the last thing on a page.
        if (!room(heightOf(t, headingLines(table, t)) + t.lineHeight))
            return false;
        headings(table, t);
        if (!painting() && !t.wraps) {
            // Counting needs only the number of rows: each is a line high.
            for (qint64 row = 0; row < t.rows; ++row) {
                if (!roomForRow(table, t, t.lineHeight))
                    return false;
                y_ += t.lineHeight;
            }
            return true;
        }
        // Reached when painting, and when counting a table that wraps, whose row heights are known
        // only from the cells. The lines are made first because their number gives the height to
        // ask for.
        return forEachRow(table, [&](const PageRow& row) {
            const QFont& font = row.strong ? t.bold : t.plain;
            const std::vector<QStringList> lines = cellLines(t, row.cells, font, row.indent, row.spans);
            if (!roomForRow(table, t, heightOf(t, lines)))
                return false;
            // Drawn once the room is made, so that the rule goes to the new page with its row.
            if (row.ruleAbove)
                rule(y_);
            tableRow(table, t, lines, font, row.indent);
            return true;
        });
    }

    // Held by reference, like the layouts, locale and progress below: all of them must outlive the
    // sheet.
    const PageDocument& doc_;
    const std::vector<TableLayout>& layouts_;
    QPagedPaintDevice* device_;
    QPainter* painter_;
    const QLocale& locale_;
    int pages_;  // 0 while counting
    const PageProgress& progress_;
    QRectF area_;
    QFont body_, bodyBold_, title_, foot_;
    qreal bodyLine_ = 0, footHeight_ = 0;
    int page_ = 0;
    // The top of what is drawn next, measured from the top of the paint area.
    qreal y_ = 0;
};

}  // namespace

QPageSize pageSizeFor(const QLocale& locale) {
    // The countries that keep to the North American paper sizes.
    static const QLocale::Territory letter[] = {
        QLocale::UnitedStates, QLocale::Canada,    QLocale::Mexico,    QLocale::Philippines,
        QLocale::Chile,        QLocale::Colombia,  QLocale::Venezuela, QLocale::PuertoRico,
        QLocale::Guatemala,    QLocale::CostaRica, QLocale::Panama,    QLocale::DominicanRepublic,
    };
    // Goes by the locale's country, not its language: en_US gives Letter, en_GB gives A4.
    const bool usesLetter = std::find(std::begin(letter), std::end(letter), locale.territory()) != std::end(letter);
    return QPageSize(usesLetter ? QPageSize::Letter : QPageSize::A4);
}

bool paintDocument(const PageDocument& doc, QPagedPaintDevice* device, const QLocale& locale,
                   const PageProgress& progress) {
    // One entry for each block, so that a block's index finds its layout; those of fields and
    // texts stay unused. Measuring comes before the painter begins, so rows that cannot be read
    // end the work with nothing painted.
    std::vector<TableLayout> layouts(doc.blocks.size());
    for (std::size_t b = 0; b < doc.blocks.size(); ++b)
        if (const auto* table = std::get_if<PageTable>(&doc.blocks[b].body))
            if (!measure(*table, areaOf(device).width(), device, &layouts[b]))
                return false;
    QPainter painter;
    // Needs the device only for its metrics and page size; the painter begins after this walk.
    Sheet counting(doc, layouts, device, &painter, locale, 0, progress);
    counting.walk();
    if (!painter.begin(device))
        return false;
    Sheet sheet(doc, layouts, device, &painter, locale, counting.pages(), progress);
    const bool done = sheet.walk();
    painter.end();
    return done;
}

// Commits only after the painting has succeeded; a failure before that returns without it. The
// error pointer must not be null, as it is written through here.
bool writePdf(const PageDocument& doc, const QString& path, const QLocale& locale, QString* error, bool force) {
    model::ExportFiles files;
    if (!files.beginFile(path, force, doc.personal ? model::FileReaders::Owner : model::FileReaders::Umask,
                         error))
        return false;
    // The block ends the writer and lets go of the device before commit runs.
    bool painted = false;
    {
        const auto file = files.device(0);
        QPdfWriter pdf(file.get());
        pdf.setTitle(doc.title);
        pdf.setCreator(QStringLiteral("salary"));
        // Set before painting, because the layout is worked out at this resolution: on upright A4
        // the margins leave 180 mm, about 2126 pixels.
        pdf.setResolution(300);
        const auto orientation = doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        pdf.setPageLayout(QPageLayout(pageSizeFor(locale), orientation,
                                      QMarginsF(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres,
                                                kMarginMillimetres),
                                      QPageLayout::Millimeter));
        painted = paintDocument(doc, &pdf, locale);
    }
    if (!painted) {
        *error = QStringLiteral("Cannot write the PDF file %1.").arg(path);
        return false;
    }
    return files.commit(error);
}

}  // namespace salary::reports
