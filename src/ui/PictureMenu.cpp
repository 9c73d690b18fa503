/*
 * Adds a two-item context menu to a view by filtering the view's context-menu events. Each opening
 * records the click point and asks the callback for the picture there; both items are enabled only
 * if an image exists. Save and copy ask the callback again at that point, or at the view's centre
 * if the menu never opened. Saving encodes PNG bytes and writes them through the save flow.
 */
#include "ui/PictureMenu.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <stdexcept>

#include "files/OutputFile.h"

namespace brevanto {

PictureMenu::PictureMenu(QWidget& view, SaveDialog& dialog, Prompter& prompter, PictureAt pictureAt)
    : QObject(&view),
      view_(view),
      dialog_(dialog),
      prompter_(prompter),
      pictureAt_(std::move(pictureAt)),
      save_(new QAction("Save Picture...", this)),
      copy_(new QAction("Copy Picture", this)) {
  save_->setObjectName("SavePicture");
  copy_->setObjectName("CopyPicture");
  connect(save_, &QAction::triggered, this, &PictureMenu::SavePicture);
  connect(copy_, &QAction::triggered, this, &PictureMenu::CopyPicture);
  view.installEventFilter(this);
}

bool PictureMenu::eventFilter(QObject* watched, QEvent* event) {
  // Other events and other objects pass through untouched. Returning true for the context-menu
  // event keeps the view from handling it itself.
  if (watched != &view_ || event->type() != QEvent::ContextMenu) return false;
  const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
  at_ = menuEvent->pos();
  opened_ = true;
  const bool shown = !pictureAt_(at_).Image.isNull();
  save_->setEnabled(shown);
  copy_->setEnabled(shown);
  // exec blocks until the menu closes. A chosen item's triggered signal then runs SavePicture or
  // CopyPicture, with at_ and opened_ already set.
  QMenu::exec({save_, copy_}, menuEvent->globalPos(), nullptr, &view_);
  return true;
}

void PictureMenu::SavePicture() {
  const Picture picture = pictureAt_(opened_ ? at_ : view_.rect().center());
  if (picture.Image.isNull()) return;
  RunSave(dialog_, prompter_, PictureSaveRequest(picture.Name),
          [&picture](const std::string& path) { WriteOutputFile(path, PngBytes(picture.Image)); });
}

void PictureMenu::CopyPicture() {
  const Picture picture = pictureAt_(opened_ ? at_ : view_.rect().center());
  // Without an application clipboard, copying does nothing.
  if (picture.Image.isNull() || !QGuiApplication::clipboard()) return;
  QGuiApplication::clipboard()->setImage(picture.Image);
}

std::string PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encode throws rather than returning empty bytes.
  if (!image.save(&buffer, "PNG")) throw std::runtime_error("The picture could not be made into a PNG file");
  return bytes.toStdString();
}

}  // namespace brevanto
