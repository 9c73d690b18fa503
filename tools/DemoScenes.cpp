/*
 * Builds one fixed demonstration scene and renders each plot kind from it. FillDemoScene sets the
 * generator, devices and display options. It then draws every waveform, spectrum and noise value
 * from a single Hiss in a fixed order, so each run yields the same pictures; tone levels are read
 * back from the finished spectra. RenderDemoPlots fills a fresh scene on the heap, applies the
 * colour scheme to a GraphState, snapshots both panels and draws six named images.
 * RenderMainPanels renders those again and tiles the four main-window images into a 2 by 2
 * picture.
 */
#include "tools/DemoScenes.h"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include <QPainter>

#include "engine/Measurements.h"
#include "graph/Canvas.h"
#include "graph/GraphState.h"
#include "graph/PanelPlots.h"
#include "measure/averaging/AveragingPlot.h"
#include "measure/sweep/SweepPlot.h"

namespace brevanto {

namespace {

constexpr double Pi = std::numbers::pi;
// Spectrum bin width, 44100 / 4096 ≈ 10.77 Hz, so a 1000 Hz tone falls at bin 92.88.
constexpr double BinHz = 44100.0 / 4096;

// A small deterministic noise source, so the scene needs no random generator.
class Hiss {
 public:
  // One linear congruential step; the top 53 bits scaled to [0, 1) and shifted give a value in
  // [-0.5, 0.5). Each call advances the state, so the order of calls fixes every later value.
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53) - 0.5;
  }

 private:
  uint64_t state_ = 12345;
};

// Magnitude at a bin of a Hann-windowed tone `offset` bins away from it.
double HannLeakage(double offset) {
  const double d = std::fabs(offset);
  // The formula below is 0/0 at offsets 0 and 1, so these return its limits. For d = 0.5 it gives
  // 1 / (0.5π) / 0.75 ≈ 0.85; at whole offsets from 2 up, sin(πd) is nearly 0 and the bin sees
  // almost nothing.
  if (d < 1e-9) return 1;
  if (std::fabs(d - 1) < 1e-9) return 0.5;
  return std::fabs(std::sin(Pi * d) / (Pi * d) / (1 - d * d));
}

struct Tone {
  double Hz, Amplitude;
};

// Each bin is the floor scaled by 1 ± 0.4 of hiss, plus each tone's leakage; the 1000 Hz tone sits
// 0.12 bins from bin 93. The loop includes bin SpectrumBinsConst itself.
void FillSpectrum(SpectrumRow& row, const std::vector<Tone>& tones, double floor, Hiss& hiss) {
  for (int i = 0; i <= SpectrumBinsConst; ++i) {
    double m = floor * (1 + 0.8 * hiss.Next());
    for (const Tone& tone : tones) m += tone.Amplitude * HannLeakage(i - tone.Hz / BinHz);
    row[static_cast<size_t>(i)] = static_cast<float>(m);
  }
}

// The tone levels as the tick measures them: what the spectrum shows at the
// tone bins, so the marked bins read as their neighbours do.
void FillToneLevels(SignalState& state) {
  for (int slot = 1; slot <= 2; ++slot) {
    // Reads slots 1 and 2 at the bin NearestBin picks for each frequency, so FillSpectra must have
    // filled both slots first.
    state.ToneAmpL[slot] = state.SpecL[slot][static_cast<size_t>(NearestBin(state.FreqL))];
    state.ToneAmpR[slot] = state.SpecR[slot][static_cast<size_t>(NearestBin(state.FreqR))];
  }
}

void FillWaveforms(SignalState& state, Hiss& hiss) {
  for (int i = 0; i < BlockFramesConst; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double t = static_cast<double>(i) / SampleRateHz;
    // Peaks of 30000 and 20000 stay inside the int16 range.
    const double left = 30000 * std::sin(2 * Pi * state.FreqL * t);
    const double right = 20000 * std::sin(2 * Pi * state.FreqR * t);
    state.AnalysisL[1][k] = static_cast<int16_t>(std::lround(left));
    state.AnalysisR[1][k] = static_cast<int16_t>(std::lround(right));
    // The recording: the same tones, weaker and a little late, with hiss and hum.
    const double hum = 900 * std::sin(2 * Pi * 50 * t);
    // The recording peaks at most at 13500 + 900 + 300 = 14700, still inside int16. Each frame
    // draws hiss twice, left before right.
    state.AnalysisL[2][k] = static_cast<int16_t>(
        std::lround(0.45 * 30000 * std::sin(2 * Pi * state.FreqL * (t - 2e-4)) + hum + 600 * hiss.Next()));
    state.AnalysisR[2][k] = static_cast<int16_t>(
        std::lround(0.6 * 20000 * std::sin(2 * Pi * state.FreqR * (t - 2e-4)) + hum + 600 * hiss.Next()));
  }
}

void FillSpectra(SignalState& state, Hiss& hiss) {
  // The amplitudes mirror FillWaveforms: 13500 = 0.45 · 30000, 12000 = 0.6 · 20000, and hum 900 at
  // 50 Hz. The recording spectra add small harmonics and use a floor of 2.0 in place of 0.01.
  FillSpectrum(state.SpecL[1], {{state.FreqL, 30000}}, 0.01, hiss);
  FillSpectrum(state.SpecR[1], {{state.FreqR, 20000}}, 0.01, hiss);
  FillSpectrum(state.SpecL[2], {{50, 900}, {state.FreqL, 13500}, {2 * state.FreqL, 40}, {3 * state.FreqL, 12}}, 2.0,
               hiss);
  FillSpectrum(state.SpecR[2], {{50, 900}, {state.FreqR, 12000}, {2 * state.FreqR, 25}}, 2.0, hiss);
  // Averages 0 and 1 reuse the generator spectra; 2 and 3 are recording spectra with a lower floor
  // and no third harmonic.
  state.AvgSpectra[0] = state.SpecL[1];
  state.AvgSpectra[1] = state.SpecR[1];
  FillSpectrum(state.AvgSpectra[2], {{50, 900}, {state.FreqL, 13500}, {2 * state.FreqL, 40}}, 0.6, hiss);
  FillSpectrum(state.AvgSpectra[3], {{50, 900}, {state.FreqR, 12000}, {2 * state.FreqR, 25}}, 0.6, hiss);
  state.AvgCount = 50;
}

// A loudspeaker and microphone: rolling off below 60 Hz and above 14 kHz.
void FillSweep(SweepData& sweep) {
  constexpr int Points = 61;
  constexpr double Floor = static_cast<double>(LevelFloorExact);
  sweep.SweepPoints = Points;
  for (int k = 0; k < Points; ++k) {
    const size_t i = static_cast<size_t>(k);
    // Log spacing from 10 Hz at k = 0 to 20 kHz at k = 60; k = 30 is about 447 Hz.
    const double hz = 10 * std::pow(2000.0, k / double(Points - 1));
    // low is 0.5 at 60 Hz and tends to 1 above it, and high is 0.5 at 14 kHz. At 1 kHz, low ≈
    // 0.996 and high ≈ 1, so the left level is about 15940.
    const double low = std::pow(hz / 60, 2) / (1 + std::pow(hz / 60, 2));
    const double high = 1 / (1 + std::pow(hz / 14000, 4));
    sweep.SweepFreqL[i] = sweep.SweepFreqR[i] = static_cast<float>(hz);
    // Clamped to LevelFloorExact so no point drops below the level floor; the right channel adds a
    // ±20% ripple.
    sweep.SweepLevelL[i] = static_cast<float>(std::max(Floor, 16000 * low * high));
    sweep.SweepLevelR[i] = static_cast<float>(std::max(Floor, 12000 * low * high * (1 + 0.2 * std::sin(k / 4.0))));
  }
}

}  // namespace

void FillDemoScene(DemoScene& scene) {
  SignalState& state = scene.Signal;
  state.GeneratorOn = true;
  SetGeneratorMode(state, GeneratorMode::Sine);
  state.FreqL = 1000;
  state.FreqR = 2500;
  state.RecDeviceOpen[2] = true;
  scene.Recording.RecDeviceName[2] = "Virtual Input";
  scene.Playback.PlaybackDeviceName = "Virtual Output";
  DisplaySettings& display = scene.Display;
  for (int panel = 1; panel <= 2; ++panel) {
    SetPlotScale(display, panel, 4, PlotScale::TimeScale);     // 1 ms per division
    SetPlotScale(display, panel, 7, PlotScale::WaveAmpScale);  // full scale
    SetPlotScale(display, panel, 2, PlotScale::FreqSpan);      // 10 kHz span
    SetPlotScale(display, panel, 7, PlotScale::SpecAmpScale);
  }
  // Panel 2 splits its channels and uses a linear spectrum, while panel 1 uses a logarithmic one;
  // RenderDemoPlots names the images after these choices.
  display.SplitChannels[2] = true;
  display.LogSpectrum[1] = true;
  display.LogSpectrum[2] = false;
  state.Recording = true;
  state.RecSourceDev2 = true;
  display.BlinkPhase = true;
  display.AverageShowGenerator = display.AverageShowRecDev = true;

  // One Hiss feeds the waveforms and then the spectra, so swapping these calls changes every noisy
  // value. FillToneLevels must follow FillSpectra because it reads the finished spectra.
  Hiss hiss;
  FillWaveforms(state, hiss);
  FillSpectra(state, hiss);
  FillToneLevels(state);
  FillSweep(scene.Sweep);
}

// Any value other than LightScheme yields "dark".
std::string SchemeName(int colorScheme) { return colorScheme == LightScheme ? "light" : "dark"; }

std::vector<NamedPlot> RenderDemoPlots(int colorScheme) {
  // The scene is large; keep it off the stack.
  auto scene = std::make_unique<DemoScene>();
  FillDemoScene(*scene);
  SignalState* state = &scene->Signal;
  // Set before ApplyColorScheme, which takes the scheme from the display settings.
  scene->Display.ColorScheme = colorScheme;
  GraphState graph;
  ApplyColorScheme(scene->Display, graph);
  SetMeasurePlotFrame(graph);

  const std::string prefix = SchemeName(colorScheme) + "-";
  std::vector<NamedPlot> plots;
  // Each plot gets a fresh canvas of the given size. copy() takes the image before the canvas is
  // destroyed at the end of the call. Names get the scheme prefix, as in "light-sweep".
  auto add = [&](const std::string& name, int width, int height, auto draw) {
    Canvas canvas(width, height);
    draw(canvas);
    plots.push_back({prefix + name, canvas.Image().copy()});
  };
  auto panels = std::make_unique<std::array<PanelSnapshot, 2>>();
  // Each panel is snapshotted once, and both drawings of that panel share the snapshot.
  TakePanelSnapshot(*state, scene->Display, scene->Recording, 1, (*panels)[0]);
  TakePanelSnapshot(*state, scene->Display, scene->Recording, 2, (*panels)[1]);
  const PanelSnapshot& panel1 = (*panels)[0];
  const PanelSnapshot& panel2 = (*panels)[1];
  add("waveform", MainImageWidth, MainImageHeight, [&](Canvas& c) { DrawWaveform(c, panel1, graph); });
  add("waveform-split", MainImageWidth, MainImageHeight, [&](Canvas& c) { DrawWaveform(c, panel2, graph); });
  add("spectrum-log", MainImageWidth, MainImageHeight, [&](Canvas& c) { DrawSpectrumLog(c, panel1, graph); });
  add("spectrum-linear", MainImageWidth, MainImageHeight, [&](Canvas& c) { DrawSpectrumLinear(c, panel2, graph); });
  SweepResults sweep = TakePlottedSweep(scene->Sweep);
  sweep.PlaybackDeviceName = scene->Playback.PlaybackDeviceName;
  // The sweep header names recording device 2, the one FillDemoScene marks as open.
  sweep.RecordingDeviceName = scene->Recording.RecDeviceName[2];
  AveragedSpectra averages = CopyAveragedSpectra(*state);
  averages.RecDeviceName = scene->Recording.RecDeviceName;
  averages.ShowGenerator = scene->Display.AverageShowGenerator;
  averages.ShowRecordingDevice = scene->Display.AverageShowRecDev;
  add("sweep", MeasureImageWidth, MeasureImageHeight, [&](Canvas& c) { DrawSineSweepLn(c, sweep, graph); });
  add("average", MeasureImageWidth, MeasureImageHeight, [&](Canvas& c) { DrawSpecAverLn(c, averages, graph); });
  return plots;
}

QImage RenderMainPanels(int colorScheme) {
  const std::vector<NamedPlot> plots = RenderDemoPlots(colorScheme);
  // Looks a plot up by its full prefixed name and returns a null QImage if none matches. All six
  // plots are rendered, though only four are used here.
  auto find = [&](const std::string& kind) {
    for (const NamedPlot& plot : plots) {
      if (plot.Name == SchemeName(colorScheme) + "-" + kind) return plot.Image;
    }
    return QImage();
  };
  // A 2 by 2 grid of the main images: column by panel, row by plot kind.
  QImage panels(2 * MainImageWidth, 2 * MainImageHeight, QImage::Format_RGB32);
  QPainter painter(&panels);
  painter.drawImage(0, 0, find("waveform"));
  painter.drawImage(0, MainImageHeight, find("spectrum-log"));
  painter.drawImage(MainImageWidth, 0, find("waveform-split"));
  painter.drawImage(MainImageWidth, MainImageHeight, find("spectrum-linear"));
  return panels;
}

}  // namespace brevanto
