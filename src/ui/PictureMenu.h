#pragma once
// "Save Picture..." and "Copy Picture" on a plot's context menu: the picture
// as the screen shows it, at the screen's pixel ratio where the plot is
// drawn at it (a 2x screen saves the 2x drawing). Saving asks for a path
// through the windows' save dialog and writes a PNG as every other output
// file is written (a failure names the path); copying puts the picture on
// the clipboard. The sweep and averaging windows' bitmap export stays
// where it is.

#include <QImage>
#include <QObject>
#include <QPoint>
#include <functional>
#include <string>

#include "engine/Prompter.h"
#include "measure/ExportFlow.h"

class QAction;
class QWidget;

namespace brevanto {

class PictureMenu final : public QObject {
  Q_OBJECT
 public:
  // The picture at a point of the view (in its coordinates), and the name
  // the dialog offers for it; a null image where there is none.
  struct Picture {
    QImage Image;
    std::string Name;
  };
  using PictureAt = std::function<Picture(QPoint)>;

  // Owned by `view`; the dialog and the prompter must outlive it.
  PictureMenu(QWidget& view, SaveDialog& dialog, Prompter& prompter, PictureAt pictureAt);

  // What the menu's items do, for the picture at the point the menu last
  // opened at (the view's middle before it has opened).
  void SavePicture();
  void CopyPicture();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& view_;
  SaveDialog& dialog_;
  Prompter& prompter_;
  PictureAt pictureAt_;
  QPoint at_;
  bool opened_ = false;
  QAction *save_, *copy_;
};

// The PNG file of `image`'s pixels.
std::string PngBytes(const QImage& image);

}  // namespace brevanto
