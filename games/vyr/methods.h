// Every translated method of the second game, declared before its body
// exists so that the calls between subsystems compile and link. Methods are
// free functions in a namespace per class; an instance method takes the
// receiver (for HvCanvas methods the canvas) after the runtime. Every Java
// value is passed as int32_t: ints, booleans and heap references alike.
#pragma once
#include <cstdint>

#include "games/common/scratchpad_access.h"
#include "games/common/shared_methods.h"
#include "games/vyr/build.h"

namespace tovra {
// A forward declaration is enough here because the runtime is only taken and passed on by
// reference; code that uses its members needs the full class.
class DojaRuntime;
}

namespace vyr::VYR_NS {

using tovra::DojaRuntime;

namespace App {
// App.start: the canvas, made current, then the main loop on this thread.
void start(DojaRuntime& rt, int32_t app);
}  // namespace App

namespace Folder {
// Folder.<init>: the two 30-slot arrays of a fresh folder.
void init(DojaRuntime& rt, int32_t folder);
}  // namespace Folder

namespace HvCanvas {

// ---- entry, statics and canvas ----
void clinit(DojaRuntime& rt);
void initStrings(DojaRuntime& rt);
void KindAttrInit(DojaRuntime& rt);
// Stands for a Java constructor: it returns nothing and fills in the object it is given, so the
// canvas must be allocated before the call. clinit, the static initializer, takes no receiver for
// the same reason that a Java one has no this.
void init(DojaRuntime& rt, int32_t canvas);
// Has the shape of DoJa's Canvas.processEvent, in which type gives the kind of event and param
// carries the key code for a key event.
void processEvent(DojaRuntime& rt, int32_t canvas, int32_t type, int32_t param);

// ---- main loop ----
void run(DojaRuntime& rt, int32_t canvas);
void FlushWait(DojaRuntime& rt, int32_t canvas, int32_t ms);
void SoftLabelSet(DojaRuntime& rt, int32_t canvas, int32_t key, int32_t label);
void ScreenClear(DojaRuntime& rt, int32_t canvas);

// ---- scenes (each called with the canvas once a frame) ----
void TitleMain(DojaRuntime& rt, int32_t canvas);
void DispTest(DojaRuntime& rt, int32_t canvas);
void DebugMenu(DojaRuntime& rt, int32_t canvas);
void BattleMain(DojaRuntime& rt, int32_t canvas);
void CustomMain(DojaRuntime& rt, int32_t canvas);
void NetMain(DojaRuntime& rt, int32_t canvas);
// Hands the library, navi, customizer and record pages to VodSubPage. Those pages return nothing;
// they report a page change by writing the vod_page, vod_sel and vod_st statics.
void VodMenu(DojaRuntime& rt, int32_t canvas);
void MachiMain(DojaRuntime& rt, int32_t canvas);
void QuestMenu(DojaRuntime& rt, int32_t canvas);
void ShopMain(DojaRuntime& rt, int32_t canvas);
void TraderMain(DojaRuntime& rt, int32_t canvas);
void OptionMenu(DojaRuntime& rt, int32_t canvas);
int32_t MesSkipChk(DojaRuntime& rt, int32_t canvas);

// ---- boot ----
void GameInit(DojaRuntime& rt, int32_t canvas);
void urlSet(DojaRuntime& rt);
void DL(DojaRuntime& rt, int32_t canvas);
// All five arguments after the runtime have the same type, so swapping two of them, such as offset
// and length, still compiles.
int32_t DataGet(DojaRuntime& rt, int32_t path, int32_t offset, int32_t length, int32_t checkmodel, int32_t dst);
int32_t mldAddDL(DojaRuntime& rt);

// ---- sprites and animations ----
void SprDraw(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t buf);
// Has no buf argument, unlike SprDraw, so replacing one call by the other means changing the
// argument list as well.
void SprDrawClip(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y);
// buf comes before flip here, while the cell drawing functions below have no buf at all and put dx
// and dy, where they take them, in front of flip.
void FlipSprDrawBuf(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t buf, int32_t flip);
void CellFlipDraw(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t flip);
void CellFlipDraw2(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t flip);
void PartCellDraw(DojaRuntime& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t mode,
                  int32_t mirror);
// Names neither a sheet nor a cell, only a position and a buffer.
void SprDrawZero(DojaRuntime& rt, int32_t x, int32_t y, int32_t buf);
void ImgDraw(DojaRuntime& rt, int32_t n, int32_t x, int32_t y);
void FillDraw(DojaRuntime& rt, int32_t n);
int32_t AniPartDraw(DojaRuntime& rt, int32_t character, int32_t animation, int32_t frame, int32_t x, int32_t y, int32_t mode,
                    int32_t mirror);
int32_t FlipSprDraw(DojaRuntime& rt, int32_t character, int32_t animation, int32_t frame, int32_t column, int32_t row,
                    int32_t dx, int32_t dy, int32_t flip);
// Takes one x and y pair in place of FlipSprDraw's column, row, dx and dy, and has no flip
// argument.
int32_t FlipSprDraw2(DojaRuntime& rt, int32_t character, int32_t animation, int32_t frame, int32_t x, int32_t y);
// A single entry number takes the place of the character and animation pair that AniPartDraw
// expects.
int32_t AniDraw(DojaRuntime& rt, int32_t entry, int32_t frame, int32_t x, int32_t y, int32_t mirror, int32_t mute);

// ---- text, numbers, windows ----
void StrDraw(DojaRuntime& rt, int32_t text, int32_t x, int32_t y);
// Same argument list as StrDraw, and text is a string reference in both; a number has to be turned
// into a Java string first, as number_text does in the VOD pages.
void StrDrawBuf(DojaRuntime& rt, int32_t text, int32_t x, int32_t y);
// Takes the number itself, so no string is made on the heap. The VOD pages pass 24 or 32 for w and
// 1 for both align and set.
void NumDraw(DojaRuntime& rt, int32_t n, int32_t x, int32_t y, int32_t w, int32_t align, int32_t set);
int32_t TipName(DojaRuntime& rt, int32_t kind, int32_t index);
// Has no text argument, so a message is set with mes first. The VOD pages pair mode 1 with
// messages of kind 3 and mode 2 with messages of kind 5, and ignore the result.
int32_t MesWinDraw(DojaRuntime& rt, int32_t mode);
// The caller gives the position here, which MesWinDraw does not allow.
int32_t MesBoxDraw(DojaRuntime& rt, int32_t mode, int32_t x, int32_t y, int32_t grey);
// navi_page draws this before MesWinDraw, so the message window lands on top wherever the two
// overlap.
void WinDraw(DojaRuntime& rt, int32_t face);
// WinDraw with a position chosen by the caller.
void WinDraw2(DojaRuntime& rt, int32_t face, int32_t x, int32_t y);
void ProgressDraw(DojaRuntime& rt, int32_t percent);
// buf stands first here but last in SprDraw; since everything is int32_t, a call with the wrong
// order compiles.
void FrameDraw(DojaRuntime& rt, int32_t buf, int32_t x, int32_t y, int32_t w, int32_t h, int32_t style);
// Counts in hundredths of a second, while PlayTimeDraw counts in whole seconds: 6000 is one minute
// here and a hundred minutes there. record_page passes stored record times unchanged and skips
// those that are zero or less.
void TimeDraw(DojaRuntime& rt, int32_t centiseconds, int32_t x, int32_t y);
void PlayTimeDraw(DojaRuntime& rt, int32_t seconds, int32_t x, int32_t y);
// index is a cell of the program grid. The customizer passes the last used cell after placing a
// program and the cursor's cell while the grid is active; in the second case it sets the colour
// just before the call.
void SkillSlotDraw(DojaRuntime& rt, int32_t index);

// ---- wipe, chapter list opening, zone check ----
int32_t Wipe(DojaRuntime& rt, int32_t canvas, int32_t step, int32_t mode);
void QuestMenuOpen(DojaRuntime& rt, int32_t canvas);
int32_t ZoneChk(DojaRuntime& rt, int32_t canvas, int32_t mode);

// ---- ScratchPad, system block, data blocks ----
void SysLoad(DojaRuntime& rt);
void SysSave(DojaRuntime& rt);
void FlagLoad(DojaRuntime& rt);
void FlagSave(DojaRuntime& rt);
int32_t DataOpen(DojaRuntime& rt, int32_t n);
int32_t SpBlockOpen(DojaRuntime& rt, int32_t n);
void SpRead(DojaRuntime& rt, int32_t x);
int32_t SpTextOpen(DojaRuntime& rt, int32_t n);
// This and the inline functions below pass their arguments unchanged, in the same order, to the
// implementation in tovra::games, so a change made there reaches these callers too. Being inline,
// they can be defined in a header that several source files include.
inline int32_t SpLoad(DojaRuntime& rt, int32_t data, int32_t pos, int32_t len) {
  return tovra::games::HvCanvas_SpLoad(rt, data, pos, len);
}
// The variant without a data argument; the caller gives only a position and a length.
inline int32_t SpLoadIn(DojaRuntime& rt, int32_t pos, int32_t len) { return tovra::games::HvCanvas_SpLoadIn(rt, pos, len); }
// The last argument is a number of values, where SpLoad takes a length.
inline int32_t SpIntSave(DojaRuntime& rt, int32_t values, int32_t pos, int32_t count) {
  return tovra::games::HvCanvas_SpIntSave(rt, values, pos, count);
}
// Unlike the loads above, this one needs the canvas and addresses its string by slot, not by
// position and length.
inline int32_t SpStrLoad(DojaRuntime& rt, int32_t canvas, int32_t slot) {
  return tovra::games::HvCanvas_SpStrLoad(rt, canvas, slot);
}
// The string comes before the slot, so the slot is the fourth argument here but the third in
// SpStrLoad. The wrapper returns nothing, whatever the shared function gives back.
inline void SpStrSave(DojaRuntime& rt, int32_t canvas, int32_t s, int32_t slot) {
  tovra::games::HvCanvas_SpStrSave(rt, canvas, s, slot);
}
// Passes the reference and offset straight on; no bounds check is made at this level.
inline int32_t IntGet(DojaRuntime& rt, int32_t array, int32_t offset) { return tovra::games::HvCanvas_IntGet(rt, array, offset); }
// title and text are both int32_t, so the compiler cannot notice if they are swapped.
inline void DialogShow(DojaRuntime& rt, int32_t title, int32_t text) { tovra::games::HvCanvas_DialogShow(rt, title, text); }

// ---- texts and messages ----
void mes(DojaRuntime& rt, int32_t n, int32_t insert, int32_t kind);
void TextLoad(DojaRuntime& rt, int32_t x, int32_t i, int32_t r);
int32_t StrTblLoad(DojaRuntime& rt, int32_t n, int32_t table);

// ---- record tables ----
void TipTblLoad(DojaRuntime& rt, int32_t x);
void TipRead(DojaRuntime& rt, int32_t tip, int32_t i, int32_t a, int32_t b);
void TblReadB(DojaRuntime& rt, int32_t rec, int32_t i, int32_t a, int32_t b);
void TblReadD(DojaRuntime& rt, int32_t rec, int32_t i, int32_t a);

// ---- melodies and sound effects ----
void bgmPlay(DojaRuntime& rt, int32_t mode, int32_t code);
// The identifying number comes first here, while bgmPlay takes its mode first and the code second.
// The customizer uses bgmPlay with mode 1 and code 22 both when a program is placed and when one
// is removed.
void sePlay(DojaRuntime& rt, int32_t id, int32_t priority);
void SoundProc(DojaRuntime& rt, int32_t canvas);
void SoundLoad(DojaRuntime& rt, int32_t canvas);
void mld(DojaRuntime& rt, int32_t canvas);
int32_t mldget(DojaRuntime& rt);

// ---- images and palettes ----
void ImgSetup(DojaRuntime& rt);
void ImgLoad(DojaRuntime& rt, int32_t n);
void PalLoad(DojaRuntime& rt, int32_t slot, int32_t palette);
void ImgGet(DojaRuntime& rt);

// ---- save, load, installs ----
int32_t Save(DojaRuntime& rt, int32_t canvas, int32_t n);
int32_t Load(DojaRuntime& rt, int32_t canvas, int32_t n);
void ValInit(DojaRuntime& rt, int32_t canvas, int32_t mode);
int32_t ScenarioInstall(DojaRuntime& rt, int32_t canvas, int32_t n);
void QuestInstall(DojaRuntime& rt, int32_t canvas, int32_t n);
int32_t QuestDataLoad(DojaRuntime& rt, int32_t canvas, int32_t a, int32_t b);
void QuestSet(DojaRuntime& rt, int32_t canvas);
int32_t QuestTblParse(DojaRuntime& rt, int32_t episode, int32_t done);
int32_t QuestTblRead(DojaRuntime& rt, int32_t episode, int32_t done);
int32_t QuestMesIdx(DojaRuntime& rt);
void ScenarioFlagClear(DojaRuntime& rt);
void ChapterTblLoad(DojaRuntime& rt, int32_t canvas);
void ChapterMapLoad(DojaRuntime& rt, int32_t canvas, int32_t part, int32_t mode);

// ---- shop and trader ----
void ShopLoad(DojaRuntime& rt, int32_t canvas, int32_t n);
void ShopListMake(DojaRuntime& rt, int32_t canvas);
void TraderTblLoad(DojaRuntime& rt, int32_t canvas, int32_t n);
void ShopBgDraw(DojaRuntime& rt, int32_t canvas);
void TraderSwap(DojaRuntime& rt, int32_t canvas, int32_t mode);
void TraderBgDraw(DojaRuntime& rt, int32_t canvas);

// ---- field and event script ----
int32_t TblLoad(DojaRuntime& rt, int32_t canvas, int32_t record, int32_t source);
int32_t EventRun(DojaRuntime& rt, int32_t canvas);
void EventEffect(DojaRuntime& rt, int32_t canvas, int32_t kind);
void TileEvent(DojaRuntime& rt, int32_t canvas);
int32_t AreaLoad(DojaRuntime& rt, int32_t canvas, int32_t town, int32_t mode);
// People present in the town's slots 0 and 1 (sets talk_flg for slot 2); also
// called TalkCount.
int32_t AreaChrChk(DojaRuntime& rt);
void MapLoad(DojaRuntime& rt, int32_t canvas, int32_t map, int32_t point);
// dx and dy are offsets, not a target position, and the result carries the answer back to the
// caller.
int32_t MoveChack(DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy);
void NetBgDraw(DojaRuntime& rt, int32_t canvas, int32_t x, int32_t y);
void NetObjDraw(DojaRuntime& rt, int32_t canvas, int32_t pass);
void PlaceNameDraw(DojaRuntime& rt, int32_t canvas, int32_t text, int32_t x, int32_t y);
void MoveCntSet(DojaRuntime& rt, int32_t canvas);
void MapNameDraw(DojaRuntime& rt);
int32_t FaceRowDraw(DojaRuntime& rt, int32_t face0, int32_t face1, int32_t face2, int32_t face3);

// ---- VOD menu, items, folders ----
void VodDraw(DojaRuntime& rt, int32_t canvas, int32_t page);
// The library, navi, program customizer and record list pages of VodMenu,
// with the keys held this frame.
void VodSubPage(DojaRuntime& rt, int32_t canvas, int32_t page, int32_t held);
// The program grid (the object argument they ignore is left out).
int32_t SkillSet(DojaRuntime& rt, int32_t item);
// Takes a grid cell, whereas SkillSet takes a program id read from item_list; mixing them up
// compiles. The customizer follows a removal with its own StatusCalc call.
void SkillRemove(DojaRuntime& rt, int32_t cell);
// The customizer calls this after the placement preview or the marked cell and before the hand
// cursor, so the list covers the former and the cursor stays on top.
void SkillListDraw(DojaRuntime& rt);
int32_t FolderEdit(DojaRuntime& rt, int32_t a, int32_t b, int32_t op);
void FolderBackup(DojaRuntime& rt, int32_t mode);
void FlagClear(DojaRuntime& rt, int32_t object, int32_t i);
int32_t TipListMake(DojaRuntime& rt, int32_t folder, int32_t key, int32_t last);
void SortBoxDraw(DojaRuntime& rt, int32_t canvas);
int32_t GetItem(DojaRuntime& rt, int32_t kind, int32_t take, int32_t value);
void ItemListMake(DojaRuntime& rt, int32_t a);
void FolderReset(DojaRuntime& rt, int32_t folder);
int32_t FolderChk(DojaRuntime& rt, int32_t folder);
int32_t TipAdd(DojaRuntime& rt, int32_t folder, int32_t slot, int32_t entry);
void TipSort(DojaRuntime& rt, int32_t canvas, int32_t mode);
void TipLvCalc(DojaRuntime& rt, int32_t tip);
void TipCollect(DojaRuntime& rt, int32_t id);
// The customizer calls it with mode 1 and treats any result other than 0 as a refusal: it shows
// message 138 and does not leave the page. After a removal it also saves now_hp before the call
// and restores it afterwards.
int32_t StatusCalc(DojaRuntime& rt, int32_t mode);
// Chip cards and their parts.
void TipCardDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y, int32_t form, int32_t flag);
void TipCodeDraw(DojaRuntime& rt, int32_t tip, int32_t code, int32_t x, int32_t y, int32_t flag);
void TipAtkDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
// tip is a value read from the tip array, not a position in it. The library reads it by entry id,
// and the record list goes through a table of positions first.
void TipAtkDrawR(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
// The library draws this for the selected entry on all four tabs, while TipMarkDraw is left out on
// tab 3.
void TipElemDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
void TipMarkDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
// Like TipCardDraw, used by the library only on tabs 0 to 2. Its y is 10 less than the name's in
// the same row, 44 against 54 in the first.
void TipIconDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
void TipMbDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
// The library gives it the same x and y as the StrDraw call that fills the row of an entry not yet
// flagged, so names and placeholders line up.
void TipNameDraw(DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
// Needs the tip as well as a message: the library first sets the tip's text with mes kind 4, then
// calls this with the same tip. The result is not used there.
int32_t MesWinDraw2(DojaRuntime& rt, int32_t tip);
int32_t TipRandom(DojaRuntime& rt, int32_t set);
int32_t TipSelChk(DojaRuntime& rt, int32_t entry);

// ---- battle ----
void BattleInit(DojaRuntime& rt, int32_t canvas, int32_t group);
void PanelInit(DojaRuntime& rt, int32_t panel, int32_t x, int32_t y, int32_t jou);
void PaTblLoad(DojaRuntime& rt);
int32_t PaSearch(DojaRuntime& rt, int32_t canvas);
int32_t PaStepChk(DojaRuntime& rt, int32_t canvas, int32_t id, int32_t code, int32_t c, int32_t step);
void FieldDraw(DojaRuntime& rt, int32_t canvas, int32_t up, int32_t step, int32_t linear);
void BattleDraw(DojaRuntime& rt, int32_t canvas, int32_t step);
// The navi's HP box (HpDraw draws it with the battle HP).
void HpBoxDraw(DojaRuntime& rt, int32_t hp, int32_t x, int32_t y);
void AniRewind(DojaRuntime& rt, int32_t canvas);
int32_t BattleRank(DojaRuntime& rt, int32_t canvas);
// Chip deal, selection rule and commit.
void TipDeal(DojaRuntime& rt, int32_t folder, int32_t n);
void CustomCommit(DojaRuntime& rt, int32_t canvas);
void TipSelCalc(DojaRuntime& rt, int32_t canvas);
int32_t EscCh(DojaRuntime& rt, int32_t canvas);
// Enemies.
void EneSet(DojaRuntime& rt, int32_t e, int32_t kind, int32_t x, int32_t y, int32_t lv, int32_t ene_no);
void EneAtaReady(DojaRuntime& rt, int32_t e, int32_t slot);
// x and y name a panel, not a step from the enemy's own panel.
int32_t EnePanelFree(DojaRuntime& rt, int32_t e, int32_t x, int32_t y);
int32_t EneEffSet(DojaRuntime& rt, int32_t e, int32_t kind);
void EneDataSet(DojaRuntime& rt, int32_t e, int32_t kind, int32_t lv);
int32_t EneTurnNext(DojaRuntime& rt, int32_t e, int32_t keep);
void EneDelete(DojaRuntime& rt, int32_t e);
void EneEnd(DojaRuntime& rt, int32_t e);
int32_t PanelRandom(DojaRuntime& rt, int32_t e, int32_t mode);
void EnePanelChk(DojaRuntime& rt, int32_t e);
void EneAction(DojaRuntime& rt, int32_t e);
void EneDraw(DojaRuntime& rt, int32_t e, int32_t step);
void DelvNumDraw(DojaRuntime& rt, int32_t e);

// ---- battle panels, attack objects, field objects, the player in battle ----
// Panels.
int32_t PanelSet(DojaRuntime& rt, int32_t panel, int32_t code, int32_t side);
void PanelProc(DojaRuntime& rt, int32_t panel);
int32_t PanelBackChk(DojaRuntime& rt, int32_t panel);
void PanelDraw(DojaRuntime& rt, int32_t panel, int32_t mode, int32_t target);
void PanelBgDraw(DojaRuntime& rt, int32_t panel, int32_t px, int32_t py, int32_t target);
void MarkDraw(DojaRuntime& rt, int32_t panel);
int32_t PanelFrame(DojaRuntime& rt, int32_t panel);
void PanelLeave(DojaRuntime& rt, int32_t panel, int32_t keep);
// Attack-object slots, placement and panel rules.
int32_t AtaGet(DojaRuntime& rt, int32_t start);
int32_t AtaSet(DojaRuntime& rt, int32_t a, int32_t kind, int32_t x, int32_t y, int32_t side, int32_t mode);
void AtaTblSet(DojaRuntime& rt, int32_t a);
void AtaEnd(DojaRuntime& rt, int32_t a);
void AtaPoseSet(DojaRuntime& rt, int32_t e, int32_t pose);
void AtaPrmSet(DojaRuntime& rt, int32_t a);
void AtaAimSet(DojaRuntime& rt, int32_t a, int32_t rule);
void AtaPosSet(DojaRuntime& rt, int32_t a, int32_t code);
int32_t PanelChoose(DojaRuntime& rt, int32_t a, int32_t side, int32_t mode, int32_t pick);
void PanelElemSet(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t check);
void AtaObjPut(DojaRuntime& rt, int32_t a, int32_t kind);
int32_t ObjUniqueGet(DojaRuntime& rt, int32_t a, int32_t base);
int32_t EneSearch(DojaRuntime& rt, int32_t a, int32_t which);
int32_t AtaChildSet(DojaRuntime& rt, int32_t parent, int32_t x, int32_t y, int32_t mode, int32_t arg);
// Attack-object action, drawing and the hit path.
void AtaAction(DojaRuntime& rt, int32_t a, int32_t mode);
void AtaDraw(DojaRuntime& rt, int32_t a, int32_t layer, int32_t step);
void AtaHit(DojaRuntime& rt, int32_t a, int32_t pass);
int32_t AtaHitTime(DojaRuntime& rt, int32_t a);
void AtaHitArea(DojaRuntime& rt, int32_t a, int32_t shape);
int32_t AtaHitEff(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t side);
int32_t AtaHitObj(DojaRuntime& rt, int32_t a, int32_t x, int32_t y, int32_t keep);
void AtaPanelEff(DojaRuntime& rt, int32_t a, int32_t x, int32_t y);
// The player in battle.
void DelvInit(DojaRuntime& rt, int32_t delv);
void DelvMove(DojaRuntime& rt, int32_t delv);
void TipUse(DojaRuntime& rt, int32_t delv, int32_t b);
void Delv_Action2(DojaRuntime& rt, int32_t delv, int32_t tid, int32_t bonus);
void TipNext(DojaRuntime& rt, int32_t delv);
void DelvAniSet(DojaRuntime& rt, int32_t delv, int32_t ani);
int32_t BusterSet(DojaRuntime& rt, int32_t delv, int32_t kind);
int32_t DelvAtaSet(DojaRuntime& rt, int32_t delv, int32_t id);
int32_t DelvStep(DojaRuntime& rt, int32_t delv, int32_t dx, int32_t dy, int32_t mode);
void DelvPanelChk(DojaRuntime& rt, int32_t delv);
int32_t Delv_Hit(DojaRuntime& rt, int32_t delv, int32_t type, int32_t damage, int32_t element);
void DelvDead(DojaRuntime& rt, int32_t delv);
void SoulSet(DojaRuntime& rt, int32_t delv, int32_t n);
void PlayerLvCalc(DojaRuntime& rt, int32_t tip);
void DelvDraw(DojaRuntime& rt, int32_t delv, int32_t advance);
// Takes the player's reference, where HpBoxDraw takes the HP number itself; both are int32_t, so a
// mix-up compiles.
void HpDraw(DojaRuntime& rt, int32_t delv, int32_t x, int32_t y);
void SoulDraw(DojaRuntime& rt, int32_t delv);
void TipNowDraw(DojaRuntime& rt, int32_t delv);
void HideNameDraw(DojaRuntime& rt, int32_t delv);
// Field objects.
void ObjSet(DojaRuntime& rt, int32_t oki, int32_t kind, int32_t x, int32_t y, int32_t side, int32_t power);
void ObjAtaSet(DojaRuntime& rt, int32_t oki);
void ObjPair(DojaRuntime& rt, int32_t oki);
int32_t ObjStep(DojaRuntime& rt, int32_t oki, int32_t dx, int32_t dy);
void ObjMove(DojaRuntime& rt, int32_t oki);
void ObjProc(DojaRuntime& rt, int32_t oki, int32_t damage, int32_t breaking, int32_t element);
void ObjDraw(DojaRuntime& rt, int32_t oki, int32_t advance);
int32_t PanelPick(DojaRuntime& rt, int32_t side);
// Enemy code the attack objects call. EneStep is the enemy's move check
// (EneMoveChk): 1 when it may step by (dx, dy), the panel then reserved.
int32_t EneStep(DojaRuntime& rt, int32_t e, int32_t dx, int32_t dy);
// Has the argument list of Delv_Hit, but the receiver is the enemy e in spite of the name. Both
// receivers are plain int32_t references, so passing the wrong one goes unnoticed by the compiler.
int32_t DelvHitChk(DojaRuntime& rt, int32_t e, int32_t type, int32_t damage, int32_t element);
// Takes a panel position, where EneStep takes a step relative to the enemy.
int32_t PanelFreeChk(DojaRuntime& rt, int32_t e, int32_t x, int32_t y);

// ---- EN build's own methods ----
#if VYR_BUILD_EN
// Text layout.
int32_t EnTabX(DojaRuntime& rt, int32_t n);
// Declared only when VYR_BUILD_EN is nonzero, like everything in this block, so each call in
// shared code needs the same condition around it.
void EnStrDrawCenter(DojaRuntime& rt, int32_t text, int32_t x, int32_t y);
void EnStrDrawRight(DojaRuntime& rt, int32_t text, int32_t x, int32_t y);
// Takes the same arguments as StrDraw. The customizer uses it for program names in the English
// build at the position where the other build calls StrDraw.
void EnTextDraw(DojaRuntime& rt, int32_t text, int32_t x, int32_t y);
void EnChoiceCursor(DojaRuntime& rt);
void LvTextDraw(DojaRuntime& rt);
void EnVodMarkDraw(DojaRuntime& rt);
void EnCustomWinDraw(DojaRuntime& rt, int32_t canvas);
void EnMarkDraw(DojaRuntime& rt);
void EnPaNameDraw(DojaRuntime& rt, int32_t row);
void EnResultWinDraw(DojaRuntime& rt);
// Options, choices and the Buster MAX rule.
void EnOptLoad(DojaRuntime& rt);
void EnOptReset(DojaRuntime& rt);
int32_t EnOptToggle(DojaRuntime& rt);
void EnOptValDraw(DojaRuntime& rt);
int32_t BusterMaxMul(DojaRuntime& rt, int32_t kind, int32_t power, int32_t bonus);
int32_t EnBossRecChk(DojaRuntime& rt, int32_t k);
void EnChoiceOpen(DojaRuntime& rt);
int32_t EnChoiceKey(DojaRuntime& rt);
void EnChoiceJump(DojaRuntime& rt, int32_t canvas);
void EnCustomPrompt(DojaRuntime& rt);
// Animated backgrounds.
void EnBgLoad(DojaRuntime& rt, int32_t canvas);
void EnAreaSet(DojaRuntime& rt);
void EnBgColSet(DojaRuntime& rt);
void EnMapPatch(DojaRuntime& rt);
void EnBgAnimStep(DojaRuntime& rt);
void EnPalDraw(DojaRuntime& rt);
void EnBgDraw(DojaRuntime& rt, int32_t inset);
void EnNetBackDraw(DojaRuntime& rt);
// Same argument list as NetBgDraw, so one call can stand in for the other without changes to the
// arguments.
void EnNetBgDraw(DojaRuntime& rt, int32_t canvas, int32_t x, int32_t y);
void EnFieldFade(DojaRuntime& rt, int32_t canvas, int32_t a, int32_t b, int32_t c);
// The online arena's flat colour: the net map's colour unless that is none,
// a colour key or the Real World, then (155, 255, 210).
void resolve_battle_bg_colour(DojaRuntime& rt, int32_t& r, int32_t& g, int32_t& b);
#endif

}  // namespace HvCanvas

namespace Ene {
// Ene.<init>: an enemy that takes no part until it is placed.
void init(DojaRuntime& rt, int32_t e);
// Ene.Get: the chip entry (type 0, for a busting level), the zenny (1) or
// the bonus (2) that the enemy pays.
int32_t Get(DojaRuntime& rt, int32_t e, int32_t type, int32_t level);
}  // namespace Ene

namespace Ata {
// Ata.<init>: one attack-object slot.
void init(DojaRuntime& rt, int32_t a, int32_t slot);
}  // namespace Ata

}  // namespace vyr::VYR_NS
