#include "QtGoToLine.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLocale>
#include <QPointer>
#include <QSpinBox>

#include <algorithm>
#include <climits>

#include "QtTextView.h"
#include "TextBuffer.h"

namespace orvane {

namespace {

// Its texts under a name of their own in the catalog.
struct TQtGoToLine {
  Q_DECLARE_TR_FUNCTIONS(orvane::TQtGoToLine)
};

}  // namespace

bool GoToLine(TQtTextView& View, QWidget* Parent) {
  const TTextBuffer* Buffer = View.Buffer();
  if (!Buffer) return false;
  // A spin box counts in int: a text of more lines offers the first ones.
  const int Lines = static_cast<int>(std::min<size_t>(Buffer->LineCount(), INT_MAX));
  const int Current = static_cast<int>(std::min<size_t>(Buffer->LineOf(View.CaretPosition()) + 1, INT_MAX));
  QDialog Dialog(Parent);
  Dialog.setObjectName(QStringLiteral("goToLineDialog"));
  Dialog.setWindowTitle(TQtGoToLine::tr("Go to Line"));
  auto* Layout = new QFormLayout(&Dialog);
  auto* Number = new QSpinBox(&Dialog);
  Number->setObjectName(QStringLiteral("lineNumber"));
  Number->setRange(1, Lines);
  Number->setValue(Current);
  Number->setGroupSeparatorShown(true);
  Number->setAccelerated(true);
  const QLocale Locale;
  Layout->addRow(TQtGoToLine::tr("Line (%1–%2):").arg(Locale.toString(1), Locale.toString(Lines)), Number);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
  QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Layout->addRow(Buttons);
  Number->selectAll();
  Number->setFocus();
  const QPointer<TQtTextView> Alive(&View);
  if (Dialog.exec() != QDialog::Accepted || !Alive || !View.Buffer()) return false;
  // The text may have changed while the dialog was open.
  const size_t Line = std::min(static_cast<size_t>(Number->value()) - 1, View.Buffer()->LineCount() - 1);
  View.SetCaretPosition(View.Buffer()->LineStart(Line));
  return true;
}

}  // namespace orvane
