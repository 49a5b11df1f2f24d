// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/access_keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <vector>

namespace vantrel {

QChar AccessKeyOf(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return caption[i + 1].toUpper();
  }
  return {};
}

QString WithoutAccessKey(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    QString out = caption;
    out.remove(i, 1);
    return out;
  }
  return caption;
}

QString WithAccessKey(const QString& caption, qsizetype at) {
  QString out = caption;
  out.insert(at, '&');
  return out;
}

namespace {

// A caption that can take a mark, read and written through the control.
struct Caption {
  std::function<QString()> get;
  std::function<void(const QString&)> set;
};

// The positions of the caption's letters and digits, word starts first; the
// characters of "&&" are text, not marks.
std::vector<qsizetype> Candidates(const QString& caption) {
  std::vector<qsizetype> starts, rest;
  bool word_start = true;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    const QChar c = caption[i];
    if (c == '&' && i + 1 < caption.size() && caption[i + 1] == '&') {
      ++i;
      word_start = true;
      continue;
    }
    if (c.isLetterOrNumber() && c.unicode() < 128) (word_start ? starts : rest).push_back(i);
    word_start = !c.isLetterOrNumber();
  }
  starts.insert(starts.end(), rest.begin(), rest.end());
  return starts;
}

}  // namespace

namespace {

bool OnPage(QWidget* w, QWidget* page) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (p == page) return true;
  return false;
}

void CollectCaption(QWidget* w, std::vector<Caption>& into) {
  if (w->objectName().startsWith("qt_")) return;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    into.push_back({[b] { return b->text(); }, [b](const QString& t) { b->setText(t); }});
  } else if (auto* l = qobject_cast<QLabel*>(w);
             l && l->buddy() && !qobject_cast<QLabel*>(l->buddy()) && l->textFormat() != Qt::RichText) {
    into.push_back({[l] { return l->text(); }, [l](const QString& t) { l->setText(t); }});
  } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    for (int i = 0; i < tabs->count(); ++i)
      into.push_back({[tabs, i] { return tabs->tabText(i); }, [tabs, i](const QString& t) { tabs->setTabText(i, t); }});
  }
}

// Gives as many of `captions` as can be a key of their own letters not in
// `used` (a largest matching, trying word starts first), and adds them to it.
void Assign(const std::vector<Caption>& captions, QSet<QChar>& used) {
  std::vector<QString> texts;
  std::vector<std::vector<qsizetype>> options;
  for (const Caption& c : captions) {
    texts.push_back(c.get());
    std::vector<qsizetype> free;
    if (AccessKeyOf(texts.back()).isNull())
      for (qsizetype at : Candidates(texts.back()))
        if (!used.contains(texts.back()[at].toUpper())) free.push_back(at);
    options.push_back(free);
  }
  QMap<QChar, size_t> owner;                           // key -> caption
  std::vector<qsizetype> chosen(captions.size(), -1);  // caption -> position
  std::function<bool(size_t, QSet<QChar>&)> augment = [&](size_t i, QSet<QChar>& seen) {
    for (qsizetype at : options[i]) {
      const QChar k = texts[i][at].toUpper();
      if (seen.contains(k)) continue;
      seen.insert(k);
      if (!owner.contains(k) || augment(owner[k], seen)) {
        owner[k] = i;
        chosen[i] = at;
        return true;
      }
    }
    return false;
  };
  for (size_t i = 0; i < captions.size(); ++i) {
    QSet<QChar> seen;
    augment(i, seen);
  }
  // A caption moved off its key by a later one keeps only the key it owns now.
  for (auto it = owner.begin(); it != owner.end(); ++it) {
    const size_t i = it.value();
    if (texts[i][chosen[i]].toUpper() != it.key()) continue;
    captions[i].set(WithAccessKey(texts[i], chosen[i]));
    used.insert(it.key());
  }
}

}  // namespace

void AddAccessKeys(QWidget* root) {
  // A tab's page is shown alone: its keys need only differ from each other and
  // from the controls around the tabs.
  std::vector<QWidget*> pages;
  for (QTabWidget* tabs : root->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i) pages.push_back(tabs->widget(i));
  std::vector<Caption> common;
  std::vector<std::vector<Caption>> on_page(pages.size());
  for (QWidget* w : root->findChildren<QWidget*>()) {
    size_t page = pages.size();
    for (size_t p = 0; p < pages.size() && page == pages.size(); ++p)
      if (OnPage(w, pages[p])) page = p;
    CollectCaption(w, page == pages.size() ? common : on_page[page]);
  }
  auto keep = [](const std::vector<Caption>& captions, QSet<QChar>& into) {
    for (const Caption& c : captions)
      if (QChar k = AccessKeyOf(c.get()); !k.isNull()) into.insert(k);
  };
  QSet<QChar> around;
  if (auto* bar = root->findChild<QMenuBar*>())
    for (QAction* a : bar->actions())
      if (QChar k = AccessKeyOf(a->text()); !k.isNull()) around.insert(k);
  keep(common, around);
  // Keys a page has already are kept from the controls around the tabs too.
  QSet<QChar> all_pages;
  for (const auto& page : on_page) keep(page, all_pages);
  QSet<QChar> for_common = around + all_pages;
  Assign(common, for_common);
  around = for_common - (all_pages - around);
  for (const auto& page : on_page) {
    QSet<QChar> here = around;
    keep(page, here);
    Assign(page, here);
  }
}

}  // namespace vantrel
