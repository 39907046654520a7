/*
 * Lets a text layout find the line breaks, then copies each line out of the text and elides the
 * last one allowed.
 */
#include "ui/widgets/ElidedText.h"

#include <QFontMetrics>
#include <QTextLayout>

QString elidedLines(const QString& text, const QFont& font, int width, int maxLines) {
    if (width <= 0 || maxLines <= 0) return {};
    QString flat = text;
    // The layout breaks at this separator, not at a newline. It replaces one character by one, so
    // the positions stay valid.
    flat.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a limit of 1 this already holds for the first line.
        if (lines.size() == maxLines - 1) {
            // The last line allowed takes whatever is left, cut to the width.
            QString rest = flat.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
    }
    layout.endLayout();
    return lines.join(u'\n');
}
