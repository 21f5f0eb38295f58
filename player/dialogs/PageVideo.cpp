/*
 * Keeps brightness, contrast and saturation in three members that the constructor loads, and shows
 * them on sliders and in number texts. The step buttons, the end of a slider movement and the
 * reset change the members, then refresh the texts and mark the page as modified. SaveSettings
 * writes the members to the profile and then tells the main window; OnOK and OnApply both go
 * through it.
 */
#include "PageVideo.h"

#include <algorithm>

#include "MainWindowMessages.h"
#include "OptionPageSupport.h"
#include "OptionProfile.h"
#include "OptionsResource.h"

namespace {

// The lower end is 0 for all three. Each default sits at the middle of its range: 128 for 0 to
// 255, 64 for 0 to 127.
constexpr int kBrightnessMax = 255, kContrastMax = 127, kSaturationMax = 127;
constexpr int kBrightnessDefault = 128, kContrastDefault = 64, kSaturationDefault = 64;

}  // namespace

BEGIN_MESSAGE_MAP(CPageVideo, CPropertyPage)
  ON_MESSAGE(WM_HSCROLL, OnHScroll)
  ON_BN_CLICKED(IDC_VIDEO_BRIGHTNESS_DOWN, OnBrightnessDown)
  ON_BN_CLICKED(IDC_VIDEO_BRIGHTNESS_UP, OnBrightnessUp)
  ON_BN_CLICKED(IDC_VIDEO_CONTRAST_DOWN, OnContrastDown)
  ON_BN_CLICKED(IDC_VIDEO_CONTRAST_UP, OnContrastUp)
  ON_BN_CLICKED(IDC_VIDEO_SATURATION_DOWN, OnSaturationDown)
  ON_BN_CLICKED(IDC_VIDEO_SATURATION_UP, OnSaturationUp)
  ON_BN_CLICKED(IDC_VIDEO_RESET, OnReset)
END_MESSAGE_MAP()

CPageVideo::CPageVideo() : CPropertyPage(IDD_PAGE_VIDEO) {
  using namespace options;
  m_nBrightness = ReadClamped(kVideo, u"brightness", kBrightnessDefault, 0, kBrightnessMax);
  m_nContrast = ReadClamped(kVideo, u"contrast", kContrastDefault, 0, kContrastMax);
  m_nSaturation = ReadClamped(kVideo, u"saturation", kSaturationDefault, 0, kSaturationMax);
}

CPageVideo::~CPageVideo() = default;

void CPageVideo::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VIDEO_BRIGHTNESS, m_sliderBrightness);
  DDX_Control(pDX, IDC_VIDEO_CONTRAST, m_sliderContrast);
  DDX_Control(pDX, IDC_VIDEO_SATURATION, m_sliderSaturation);
  // The values follow the sliders only when the user lets go of one, so
  // nothing is read from them here.
  if (!pDX->m_bSaveAndValidate) {
    m_sliderBrightness.SetPos(m_nBrightness);
    m_sliderContrast.SetPos(m_nContrast);
    m_sliderSaturation.SetPos(m_nSaturation);
    ShowValues();
  }
}

BOOL CPageVideo::OnInitDialog() {
  // Must be set before a save, since SaveSettings sends its message to this window.
  m_hMainWnd = options::AppMainWindow();
  CPropertyPage::OnInitDialog();
  // Holds references to the member sliders, so the loop below sets up the real controls and not
  // copies.
  const struct {
    CSliderCtrl& slider;
    int max;
  } sliders[] = {{m_sliderBrightness, kBrightnessMax}, {m_sliderContrast, kContrastMax},
                 {m_sliderSaturation, kSaturationMax}};
  for (const auto& s : sliders) {
    s.slider.SetRange(0, s.max);
    // A click beside the thumb or a page key moves the value by one.
    s.slider.SetPageSize(1);
  }
  // Sets the positions a second time. The exchange inside the base OnInitDialog ran while the
  // sliders still had the trackbar's default range of 0 to 100, where a brightness of 128 ends up
  // at 100.
  UpdateData(FALSE);
  options::EnableSheetApply(this, FALSE);
  return TRUE;
}

void CPageVideo::OnOK() {
  SaveSettings();
  CPropertyPage::OnOK();
}

BOOL CPageVideo::OnApply() {
  SaveSettings();
  ::PostMessageW(m_hMainWnd, WM_OPTIONS_APPLIED, 0, 0);
  OnOK();
  return TRUE;
}

void CPageVideo::SaveSettings() {
  using namespace options;
  // Reads no slider, because DoDataExchange takes no values on saving. What gets written is the
  // members as the handlers left them.
  UpdateData(TRUE);
  WriteInt(kVideo, u"brightness", m_nBrightness);
  WriteInt(kVideo, u"contrast", m_nContrast);
  WriteInt(kVideo, u"saturation", m_nSaturation);
  // SendMessage returns after the main window has handled the change, so the values must be in the
  // profile before this call.
  if (m_hMainWnd != nullptr) ::SendMessageW(m_hMainWnd, WM_VIDEO_ADJUST_CHANGED, 0, 0);
}

// Formats the members and not the slider positions, so callers must update the member first.
void CPageVideo::ShowValues() {
  CString text;
  text.Format(u"%d", m_nBrightness);
  SetDlgItemText(IDC_VIDEO_BRIGHTNESS_TEXT, text);
  text.Format(u"%d", m_nContrast);
  SetDlgItemText(IDC_VIDEO_CONTRAST_TEXT, text);
  text.Format(u"%d", m_nSaturation);
  SetDlgItemText(IDC_VIDEO_SATURATION_TEXT, text);
}

// value refers to one of the page's members, which is why ShowValues picks up the change. At the
// limit it stays put: brightness 255 plus 1 is clamped back to 255, and contrast 0 minus 1 to 0.
void CPageVideo::Step(int& value, int delta, int max, CSliderCtrl& slider) {
  value = std::clamp(value + delta, 0, max);
  slider.SetPos(value);
  ShowValues();
  SetModified();
}

LRESULT CPageVideo::OnHScroll(WPARAM wParam, LPARAM lParam) {
  // A trackbar sends WM_HSCROLL many times during a drag and TB_ENDTRACK once the movement ends.
  // Acting on that one alone means the number stands still until the user lets go.
  if (LOWORD(wParam) != TB_ENDTRACK) return 0;
  // For a trackbar lParam is its window handle, which tells the three sliders apart.
  const HWND from = (HWND)lParam;
  if (from == m_sliderBrightness.m_hWnd) m_nBrightness = m_sliderBrightness.GetPos();
  else if (from == m_sliderContrast.m_hWnd) m_nContrast = m_sliderContrast.GetPos();
  else if (from == m_sliderSaturation.m_hWnd) m_nSaturation = m_sliderSaturation.GetPos();
  else return 0;
  SetModified();
  ShowValues();
  return 0;
}

// Each of these handlers must pass a value together with its own maximum and slider, as Step
// cannot check that they belong together.
void CPageVideo::OnBrightnessDown() { Step(m_nBrightness, -1, kBrightnessMax, m_sliderBrightness); }
void CPageVideo::OnBrightnessUp() { Step(m_nBrightness, 1, kBrightnessMax, m_sliderBrightness); }
void CPageVideo::OnContrastDown() { Step(m_nContrast, -1, kContrastMax, m_sliderContrast); }
void CPageVideo::OnContrastUp() { Step(m_nContrast, 1, kContrastMax, m_sliderContrast); }
void CPageVideo::OnSaturationDown() { Step(m_nSaturation, -1, kSaturationMax, m_sliderSaturation); }
void CPageVideo::OnSaturationUp() { Step(m_nSaturation, 1, kSaturationMax, m_sliderSaturation); }

// Changes the page alone; the defaults reach the profile with the next OK or Apply.
void CPageVideo::OnReset() {
  m_nBrightness = kBrightnessDefault;
  m_nContrast = kContrastDefault;
  m_nSaturation = kSaturationDefault;
  m_sliderBrightness.SetPos(m_nBrightness);
  m_sliderContrast.SetPos(m_nContrast);
  m_sliderSaturation.SetPos(m_nSaturation);
  ShowValues();
  SetModified();
}
