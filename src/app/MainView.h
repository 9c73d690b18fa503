#pragma once
// Everything the main window shows, as plain data. The controller writes it;
// the Qt window copies it into its widgets after every action and timer
// tick, and forwards user actions back to the controller. Tests read it
// directly instead of looking at widgets.

#include <array>
#include <string>
#include <vector>

#include "graph/SpectrumWindow.h"

namespace brevanto {

enum class StatusPicture { None, DeviceOn, DeviceOff, RecorderReady, RecorderRunning, RecorderUnavailable };

// A labelled edit or a plain edit: text, label and whether it accepts input.
struct EditView {
  std::string Text;
  std::string Label;
  bool Enabled = true;
};

struct BarView {
  int Position = 0;
  bool Enabled = true;
};

struct ButtonView {
  std::string Caption;
  bool Enabled = true;
  bool Checked = false;  // radio buttons and check boxes
  bool Visible = true;
};

// A device selector: the combo box, its Open/Close button and its status picture.
struct DeviceSelectorView {
  std::vector<std::string> Items;
  int CurrentIndex = -1;
  ButtonView OpenButton{"Open"};
  StatusPicture Picture = StatusPicture::DeviceOff;
  bool Visible = true;
};

// One analyser panel; index 0 of the arrays below is unused, as for slots.
struct AnalyserPanelView {
  BarView TimeScaleBar{1};  // TBarAX
  BarView WaveAmpBar{7};    // TBarAY
  BarView FreqSpanBar{1};   // TBarFX
  BarView SpecAmpBar{7};    // TBarFY
  ButtonView SplitBox{"Split Channels"};
  ButtonView LnBox{.Caption = "Ln", .Checked = true};
  DeviceSelectorView Selector;
  bool GeneratorLabelVisible = false;
};

struct MainView {
  std::string Caption;

  // Generator.
  ButtonView WhiteNoiseButton{"White Noise"};
  ButtonView SineButton{.Caption = "Sine", .Checked = true};
  ButtonView PulseButton{"Short Pulses"};
  // The doubled and trailing blanks of these labels, and of the others
  // below, are the window's own texts, not typos.
  EditView FreqEdit1{"10", "Sine Frequency  (Left),  Hz "};
  EditView FreqEdit2{"10", "Sine Frequency (Right), Hz "};
  // Why the frequency typed is refused (the edit is marked and says why),
  // or empty.
  std::string FreqProblem1, FreqProblem2;
  BarView FreqBar1{1}, FreqBar2{1};
  BarView ShiftBar{0};
  EditView ShiftEdit{"", "Pulse Shift, ms"};
  BarView WidthBar1{1}, WidthBar2{1};
  EditView WidthEdit1{"", "Pulse Width  (Left), ms"};
  EditView WidthEdit2{"", "Pulse Width (Right), ms"};

  // Playback device.
  DeviceSelectorView Playback;
  BarView VolumeBar{65535};
  std::string VolumeText = "100%";

  // Level meter.
  EditView MeterFreq1{"", "Hz  Left"}, MeterFreq2{"", "Hz  Right"};
  EditView MeterGen1{"", "dB"}, MeterGen2{"", "dB"};
  EditView MeterRec1{"-120", "dB"}, MeterRec2{"-120", "dB"};
  ButtonView DbBox{.Caption = "dB", .Checked = true};
  // Options > Analyser Window: the window function the panels' spectra are taken through.
  SpectrumWindow AnalyserWindow = SpectrumWindow::None;
  // Options > Analyser Size: the points of the panels' spectra.
  int AnalyserSize = PlainAnalyserSize;

  // Recorder.
  ButtonView SourceGenerator{"1-Generator"};
  ButtonView SourceDev1{.Caption = "RDev 1", .Visible = false};
  ButtonView SourceDev2{.Caption = "2-Recording Device ", .Checked = true};
  ButtonView RecordButton{"Record"};
  StatusPicture RecordPicture = StatusPicture::RecorderReady;
  std::string FileText;
  std::string LengthText;
  std::string FolderText;
  // The output folder and sound settings commands do nothing while
  // recording, so they are shown disabled meanwhile.
  bool FolderAndSoundCommandsEnabled = true;

  // Analyser panels 1 and 2.
  std::array<AnalyserPanelView, 3> Panels{};

  // Menu.
  bool DarkBackgroundChecked = true;

  // The status line: what the user should know and need not answer (a
  // stored output folder that is missing). Empty: no status line.
  std::string StatusText;
};

}  // namespace brevanto
