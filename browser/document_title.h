#pragma once
// The title of a document's window, whose record it is and what it is: "2床 李秀英 病程记录" (the
// bed, the patient's name and the document's topic, of the current rows). What a row does not
// hold is left out.

#include <QString>

namespace platform::dataview {
class Control;
}

QString document_title(const platform::dataview::Control& patients, const platform::dataview::Control& records);
