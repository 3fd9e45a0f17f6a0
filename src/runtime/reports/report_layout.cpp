/*
 * Builders for the four kinds of report item. Each starts from a default ReportItem and fills in
 * just what its kind needs, so the rest keeps the defaults of the struct. Positions and sizes are
 * stored as given, without a range check.
 */
#include "runtime/reports/report_layout.h"

#include <utility>

namespace zeb {

ReportItem textItem(int line, int column, std::string text) {
    ReportItem item;
    item.kind = ItemKind::Text;
    item.line = line;
    item.column = column;
    item.text = std::move(text);
    return item;
}

ReportItem fieldItem(int line, int column, FieldRef field, std::string picture, int width) {
    ReportItem item;
    item.kind = ItemKind::Field;
    item.line = line;
    item.column = column;
    item.field = field;
    item.picture = std::move(picture);
    item.width = width;
    return item;
}

ReportItem textBlockItem(int line, int column, FieldRef text, int lines, int columns) {
    ReportItem item;
    item.kind = ItemKind::TextBlock;
    item.line = line;
    item.column = column;
    // The bound variable goes into `field`; `text` of the item stays empty.
    item.field = text;
    item.lines = lines;
    item.columns = columns;
    return item;
}

ReportItem formFeedItem(int line, int column) {
    ReportItem item;
    item.kind = ItemKind::FormFeed;
    item.line = line;
    item.column = column;
    return item;
}

}  // namespace zeb
