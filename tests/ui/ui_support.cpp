// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ui_support.h"

#include "platform/access_keys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QMenuBar>
#include <QTabWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vantrel::testing {

// Inspects live widget trees for the window tests and reports what it finds as strings.
// UnnamedControls asks Qt's accessibility interface through AccessibleName and Captions, and
// either one giving text is enough. AccessKeyProblems works on the caption texts instead, grouping
// them by tab page and comparing the keys AccessKeyOf reads from them. For both checks an empty
// list means nothing was found. WriteLibrary fills a library file, and QtFail passes a message on
// as a Qt Test failure.
void QtFail(const std::string& message) { QTest::qFail(message.c_str(), __FILE__, __LINE__); }

QString AccessibleName(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

QStringList Captions(QWidget* w) {
  QStringList out;
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  if (!a) return out;
  for (const auto& [label, relation] : a->relations(QAccessible::Label)) {
    QString text = label->text(QAccessible::Name);
    // Marks are stripped from the end one by one with the blanks between them, so "Date &Loaned :
    // >" becomes "Date Loaned".
    text.remove('&');
    text = text.trimmed();
    while (text.endsWith(':') || text.endsWith('>')) text = text.chopped(1).trimmed();
    if (!text.isEmpty()) out << text;
  }
  return out;
}

QStringList UnnamedControls(QWidget* root) {
  QStringList out;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // The walk starts at the parent, so a combo or spin box is still checked itself while the edit
    // field inside it is skipped.
    bool inside_combo = false;
    for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
      inside_combo = inside_combo || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p);
    if (inside_combo || w->objectName().startsWith("qt_")) continue;
    if (!(qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
          qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
          qobject_cast<QAbstractSpinBox*>(w)))
      continue;
    if (AccessibleName(w).trimmed().isEmpty() && Captions(w).isEmpty())
      out << QString("%1 %2").arg(w->metaObject()->className(), w->objectName());
  }
  return out;
}

QStringList AccessKeyProblems(QWidget* root) {
  // Captions by where they show: around the tabs (with the menus), or on one page.
  std::vector<QWidget*> pages;
  for (QTabWidget* tabs : root->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i) pages.push_back(tabs->widget(i));
  // With two pages, slots 0 and 1 are theirs and slot 2 is shared.
  std::vector<QStringList> on_page(pages.size() + 1);  // the last: around the tabs
  // A widget under no page gets pages.size(), the shared slot; a tab widget's own tab captions
  // land there unless it sits on a page itself.
  auto place = [&](QWidget* w) {
    for (size_t p = 0; p < pages.size(); ++p)
      for (QWidget* up = w; up; up = up->parentWidget())
        if (up == pages[p]) return p;
    return pages.size();
  };
  if (auto* bar = root->findChild<QMenuBar*>())
    for (QAction* a : bar->actions()) on_page.back() << a->text();
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (w->objectName().startsWith("qt_")) continue;
    QStringList& into = on_page[place(w)];
    if (auto* b = qobject_cast<QAbstractButton*>(w)) into << b->text();
    else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy() && !qobject_cast<QLabel*>(l->buddy()))
      into << l->text();
    else if (auto* tabs = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i) into << tabs->tabText(i);
  }
  QStringList out;
  auto keys_of = [](const QStringList& captions) {
    QSet<QChar> keys;
    for (const QString& c : captions)
      if (QChar k = AccessKeyOf(c); !k.isNull()) keys.insert(k);
    return keys;
  };
  // Keys used on the pages, needed because a shared caption shows together with whichever page is
  // open.
  QSet<QChar> every_page;
  for (size_t p = 0; p < pages.size(); ++p) every_page += keys_of(on_page[p]);
  for (size_t p = 0; p <= pages.size(); ++p) {
    QStringList shown = on_page[p];
    if (p < pages.size()) shown += on_page.back();
    QMap<QChar, QStringList> by_key;
    for (const QString& c : shown)
      if (QChar k = AccessKeyOf(c); !k.isNull()) by_key[k] << c;
    // The last round skips a key that some page uses, since that page's round has already listed
    // the shared captions along with its own.
    for (auto it = by_key.begin(); it != by_key.end(); ++it)
      if (it.value().size() > 1 && (p < pages.size() || !every_page.contains(it.key())))
        out << QString("Alt+%1 twice: %2").arg(it.key()).arg(it.value().join(", "));
    // A caption left without a key must have had none free.
    const QSet<QChar> taken = p < pages.size() ? keys_of(shown) : keys_of(shown) + every_page;
    for (const QString& c : on_page[p]) {
      if (!AccessKeyOf(c).isNull()) continue;
      // One free ASCII letter or digit is enough to report the caption; a caption with none is
      // passed over.
      for (QChar ch : c)
        if (ch.isLetterOrNumber() && ch.unicode() < 128 && !taken.contains(ch.toUpper())) {
          out << "no key: " + c;
          break;
        }
    }
  }
  // A clash between shared captions alone gives the same text in each page's round and in the
  // last.
  out.removeDuplicates();
  return out;
}

void WriteLibrary(const std::string& path, const std::vector<std::string>& titles) {
  Library lib;
  if (!lib.OpenLibraryFile(path)) return;
  for (size_t i = 0; i < titles.size(); ++i) {
    ItemRecord r = ItemRecord::Blank();
    r.Title.set(titles[i]);
    // Record 1 carries the count for the whole library: 150 titles put 150 there, and the other
    // records keep the blank record's value.
    if (i == 0) r.RecordCount = static_cast<int32_t>(titles.size());
    if (!lib.WriteRecord(static_cast<int32_t>(i + 1), r)) return;
  }
}

}  // namespace vantrel::testing
