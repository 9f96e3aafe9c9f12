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
class DojaRuntime;
}

namespace vyr::VYR_NS {

using Rt = tovra::DojaRuntime;

namespace App {
// App.start: the canvas, made current, then the main loop on this thread.
void start(Rt& rt, int32_t app);
}  // namespace App

namespace Folder {
// Folder.<init>: the two 30-slot arrays of a fresh folder.
void init(Rt& rt, int32_t folder);
}  // namespace Folder

namespace HvCanvas {

// ---- entry, statics and canvas ----
void clinit(Rt& rt);
void initStrings(Rt& rt);
void KindAttrInit(Rt& rt);
void init(Rt& rt, int32_t canvas);
void processEvent(Rt& rt, int32_t canvas, int32_t type, int32_t param);

// ---- main loop ----
void run(Rt& rt, int32_t canvas);
void FlushWait(Rt& rt, int32_t canvas, int32_t ms);
void SoftLabelSet(Rt& rt, int32_t canvas, int32_t key, int32_t label);
void ScreenClear(Rt& rt, int32_t canvas);

// ---- scenes (each called with the canvas once a frame) ----
void TitleMain(Rt& rt, int32_t canvas);
void DispTest(Rt& rt, int32_t canvas);
void DebugMenu(Rt& rt, int32_t canvas);
void BattleMain(Rt& rt, int32_t canvas);
void CustomMain(Rt& rt, int32_t canvas);
void NetMain(Rt& rt, int32_t canvas);
void VodMenu(Rt& rt, int32_t canvas);
void MachiMain(Rt& rt, int32_t canvas);
void QuestMenu(Rt& rt, int32_t canvas);
void ShopMain(Rt& rt, int32_t canvas);
void TraderMain(Rt& rt, int32_t canvas);
void OptionMenu(Rt& rt, int32_t canvas);
int32_t MesSkipChk(Rt& rt, int32_t canvas);

// ---- boot ----
void GameInit(Rt& rt, int32_t canvas);
void urlSet(Rt& rt);
void DL(Rt& rt, int32_t canvas);
int32_t DataGet(Rt& rt, int32_t path, int32_t offset, int32_t length, int32_t checkmodel, int32_t dst);
int32_t mldAddDL(Rt& rt);

// ---- sprites and animations ----
void SprDraw(Rt& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t buf);
void SprDrawClip(Rt& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y);
void FlipSprDrawBuf(Rt& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t buf, int32_t flip);
void CellFlipDraw(Rt& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t flip);
void CellFlipDraw2(Rt& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t flip);
void PartCellDraw(Rt& rt, int32_t sheet, int32_t cell, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t mode,
                  int32_t mirror);
void SprDrawZero(Rt& rt, int32_t x, int32_t y, int32_t buf);
void ImgDraw(Rt& rt, int32_t n, int32_t x, int32_t y);
void FillDraw(Rt& rt, int32_t n);
int32_t AniPartDraw(Rt& rt, int32_t character, int32_t animation, int32_t frame, int32_t x, int32_t y, int32_t mode,
                    int32_t mirror);
int32_t FlipSprDraw(Rt& rt, int32_t character, int32_t animation, int32_t frame, int32_t column, int32_t row,
                    int32_t dx, int32_t dy, int32_t flip);
int32_t FlipSprDraw2(Rt& rt, int32_t character, int32_t animation, int32_t frame, int32_t x, int32_t y);
int32_t AniDraw(Rt& rt, int32_t entry, int32_t frame, int32_t x, int32_t y, int32_t mirror, int32_t mute);

// ---- text, numbers, windows ----
void StrDraw(Rt& rt, int32_t text, int32_t x, int32_t y);
void StrDrawBuf(Rt& rt, int32_t text, int32_t x, int32_t y);
void NumDraw(Rt& rt, int32_t n, int32_t x, int32_t y, int32_t w, int32_t align, int32_t set);
int32_t TipName(Rt& rt, int32_t kind, int32_t index);
int32_t MesWinDraw(Rt& rt, int32_t mode);
int32_t MesBoxDraw(Rt& rt, int32_t mode, int32_t x, int32_t y, int32_t grey);
void WinDraw(Rt& rt, int32_t face);
void WinDraw2(Rt& rt, int32_t face, int32_t x, int32_t y);
void ProgressDraw(Rt& rt, int32_t percent);
void FrameDraw(Rt& rt, int32_t buf, int32_t x, int32_t y, int32_t w, int32_t h, int32_t style);
void TimeDraw(Rt& rt, int32_t centiseconds, int32_t x, int32_t y);
void PlayTimeDraw(Rt& rt, int32_t seconds, int32_t x, int32_t y);
void SkillSlotDraw(Rt& rt, int32_t index);

// ---- wipe, chapter list opening, zone check ----
int32_t Wipe(Rt& rt, int32_t canvas, int32_t step, int32_t mode);
void QuestMenuOpen(Rt& rt, int32_t canvas);
int32_t ZoneChk(Rt& rt, int32_t canvas, int32_t mode);

// ---- ScratchPad, system block, data blocks ----
void SysLoad(Rt& rt);
void SysSave(Rt& rt);
void FlagLoad(Rt& rt);
void FlagSave(Rt& rt);
int32_t DataOpen(Rt& rt, int32_t n);
int32_t SpBlockOpen(Rt& rt, int32_t n);
void SpRead(Rt& rt, int32_t x);
int32_t SpTextOpen(Rt& rt, int32_t n);
inline int32_t SpLoad(Rt& rt, int32_t data, int32_t pos, int32_t len) {
  return tovra::games::HvCanvas_SpLoad(rt, data, pos, len);
}
inline int32_t SpLoadIn(Rt& rt, int32_t pos, int32_t len) { return tovra::games::HvCanvas_SpLoadIn(rt, pos, len); }
inline int32_t SpIntSave(Rt& rt, int32_t values, int32_t pos, int32_t count) {
  return tovra::games::HvCanvas_SpIntSave(rt, values, pos, count);
}
inline int32_t SpStrLoad(Rt& rt, int32_t canvas, int32_t slot) {
  return tovra::games::HvCanvas_SpStrLoad(rt, canvas, slot);
}
inline void SpStrSave(Rt& rt, int32_t canvas, int32_t s, int32_t slot) {
  tovra::games::HvCanvas_SpStrSave(rt, canvas, s, slot);
}
inline int32_t IntGet(Rt& rt, int32_t array, int32_t offset) { return tovra::games::HvCanvas_IntGet(rt, array, offset); }
inline void DialogShow(Rt& rt, int32_t title, int32_t text) { tovra::games::HvCanvas_DialogShow(rt, title, text); }

// ---- texts and messages ----
void mes(Rt& rt, int32_t n, int32_t insert, int32_t kind);
void TextLoad(Rt& rt, int32_t x, int32_t i, int32_t r);
int32_t StrTblLoad(Rt& rt, int32_t n, int32_t table);

// ---- record tables ----
void TipTblLoad(Rt& rt, int32_t x);
void TipRead(Rt& rt, int32_t tip, int32_t i, int32_t a, int32_t b);
void TblReadB(Rt& rt, int32_t rec, int32_t i, int32_t a, int32_t b);
void TblReadD(Rt& rt, int32_t rec, int32_t i, int32_t a);

// ---- melodies and sound effects ----
void bgmPlay(Rt& rt, int32_t mode, int32_t code);
void sePlay(Rt& rt, int32_t id, int32_t priority);
void SoundProc(Rt& rt, int32_t canvas);
void SoundLoad(Rt& rt, int32_t canvas);
void mld(Rt& rt, int32_t canvas);
int32_t mldget(Rt& rt);

// ---- images and palettes ----
void ImgSetup(Rt& rt);
void ImgLoad(Rt& rt, int32_t n);
void PalLoad(Rt& rt, int32_t slot, int32_t palette);
void ImgGet(Rt& rt);

// ---- save, load, installs ----
int32_t Save(Rt& rt, int32_t canvas, int32_t n);
int32_t Load(Rt& rt, int32_t canvas, int32_t n);
void ValInit(Rt& rt, int32_t canvas, int32_t mode);
int32_t ScenarioInstall(Rt& rt, int32_t canvas, int32_t n);
void QuestInstall(Rt& rt, int32_t canvas, int32_t n);
int32_t QuestDataLoad(Rt& rt, int32_t canvas, int32_t a, int32_t b);
void QuestSet(Rt& rt, int32_t canvas);
int32_t QuestTblParse(Rt& rt, int32_t episode, int32_t done);
int32_t QuestTblRead(Rt& rt, int32_t episode, int32_t done);
int32_t QuestMesIdx(Rt& rt);
void ScenarioFlagClear(Rt& rt);
void ChapterTblLoad(Rt& rt, int32_t canvas);
void ChapterMapLoad(Rt& rt, int32_t canvas, int32_t part, int32_t mode);

// ---- shop and trader ----
void ShopLoad(Rt& rt, int32_t canvas, int32_t n);
void ShopListMake(Rt& rt, int32_t canvas);
void TraderTblLoad(Rt& rt, int32_t canvas, int32_t n);
void ShopBgDraw(Rt& rt, int32_t canvas);
void TraderSwap(Rt& rt, int32_t canvas, int32_t mode);
void TraderBgDraw(Rt& rt, int32_t canvas);

// ---- field and event script ----
int32_t TblLoad(Rt& rt, int32_t canvas, int32_t record, int32_t source);
int32_t EventRun(Rt& rt, int32_t canvas);
void EventEffect(Rt& rt, int32_t canvas, int32_t kind);
void TileEvent(Rt& rt, int32_t canvas);
int32_t AreaLoad(Rt& rt, int32_t canvas, int32_t town, int32_t mode);
// People present in the town's slots 0 and 1 (sets talk_flg for slot 2); also
// called TalkCount.
int32_t AreaChrChk(Rt& rt);
void MapLoad(Rt& rt, int32_t canvas, int32_t map, int32_t point);
int32_t MoveChack(Rt& rt, int32_t canvas, int32_t dx, int32_t dy);
void NetBgDraw(Rt& rt, int32_t canvas, int32_t x, int32_t y);
void NetObjDraw(Rt& rt, int32_t canvas, int32_t pass);
void PlaceNameDraw(Rt& rt, int32_t canvas, int32_t text, int32_t x, int32_t y);
void MoveCntSet(Rt& rt, int32_t canvas);
void MapNameDraw(Rt& rt);
int32_t FaceRowDraw(Rt& rt, int32_t face0, int32_t face1, int32_t face2, int32_t face3);

// ---- VOD menu, items, folders ----
void VodDraw(Rt& rt, int32_t canvas, int32_t page);
// The library, navi, program customizer and record list pages of VodMenu,
// with the keys held this frame.
void VodSubPage(Rt& rt, int32_t canvas, int32_t page, int32_t held);
// The program grid (the object argument they ignore is left out).
int32_t SkillSet(Rt& rt, int32_t item);
void SkillRemove(Rt& rt, int32_t cell);
void SkillListDraw(Rt& rt);
int32_t FolderEdit(Rt& rt, int32_t a, int32_t b, int32_t op);
void FolderBackup(Rt& rt, int32_t mode);
void FlagClear(Rt& rt, int32_t object, int32_t i);
int32_t TipListMake(Rt& rt, int32_t folder, int32_t key, int32_t last);
void SortBoxDraw(Rt& rt, int32_t canvas);
int32_t GetItem(Rt& rt, int32_t kind, int32_t take, int32_t value);
void ItemListMake(Rt& rt, int32_t a);
void FolderReset(Rt& rt, int32_t folder);
int32_t FolderChk(Rt& rt, int32_t folder);
int32_t TipAdd(Rt& rt, int32_t folder, int32_t slot, int32_t entry);
void TipSort(Rt& rt, int32_t canvas, int32_t mode);
void TipLvCalc(Rt& rt, int32_t tip);
void TipCollect(Rt& rt, int32_t id);
int32_t StatusCalc(Rt& rt, int32_t mode);
// Chip cards and their parts.
void TipCardDraw(Rt& rt, int32_t tip, int32_t x, int32_t y, int32_t form, int32_t flag);
void TipCodeDraw(Rt& rt, int32_t tip, int32_t code, int32_t x, int32_t y, int32_t flag);
void TipAtkDraw(Rt& rt, int32_t tip, int32_t x, int32_t y);
void TipAtkDrawR(Rt& rt, int32_t tip, int32_t x, int32_t y);
void TipElemDraw(Rt& rt, int32_t tip, int32_t x, int32_t y);
void TipMarkDraw(Rt& rt, int32_t tip, int32_t x, int32_t y);
void TipIconDraw(Rt& rt, int32_t tip, int32_t x, int32_t y);
void TipMbDraw(Rt& rt, int32_t tip, int32_t x, int32_t y);
void TipNameDraw(Rt& rt, int32_t tip, int32_t x, int32_t y);
int32_t MesWinDraw2(Rt& rt, int32_t tip);
int32_t TipRandom(Rt& rt, int32_t set);
int32_t TipSelChk(Rt& rt, int32_t entry);

// ---- battle ----
void BattleInit(Rt& rt, int32_t canvas, int32_t group);
void PanelInit(Rt& rt, int32_t panel, int32_t x, int32_t y, int32_t jou);
void PaTblLoad(Rt& rt);
int32_t PaSearch(Rt& rt, int32_t canvas);
int32_t PaStepChk(Rt& rt, int32_t canvas, int32_t id, int32_t code, int32_t c, int32_t step);
void FieldDraw(Rt& rt, int32_t canvas, int32_t up, int32_t step, int32_t linear);
void BattleDraw(Rt& rt, int32_t canvas, int32_t step);
// The navi's HP box (HpDraw draws it with the battle HP).
void HpBoxDraw(Rt& rt, int32_t hp, int32_t x, int32_t y);
void AniRewind(Rt& rt, int32_t canvas);
int32_t BattleRank(Rt& rt, int32_t canvas);
// Chip deal, selection rule and commit.
void TipDeal(Rt& rt, int32_t folder, int32_t n);
void CustomCommit(Rt& rt, int32_t canvas);
void TipSelCalc(Rt& rt, int32_t canvas);
int32_t EscCh(Rt& rt, int32_t canvas);
// Enemies.
void EneSet(Rt& rt, int32_t e, int32_t kind, int32_t x, int32_t y, int32_t lv, int32_t ene_no);
void EneAtaReady(Rt& rt, int32_t e, int32_t slot);
int32_t EnePanelFree(Rt& rt, int32_t e, int32_t x, int32_t y);
int32_t EneEffSet(Rt& rt, int32_t e, int32_t kind);
void EneDataSet(Rt& rt, int32_t e, int32_t kind, int32_t lv);
int32_t EneTurnNext(Rt& rt, int32_t e, int32_t keep);
void EneDelete(Rt& rt, int32_t e);
void EneEnd(Rt& rt, int32_t e);
int32_t PanelRandom(Rt& rt, int32_t e, int32_t mode);
void EnePanelChk(Rt& rt, int32_t e);
void EneAction(Rt& rt, int32_t e);
void EneDraw(Rt& rt, int32_t e, int32_t step);
void DelvNumDraw(Rt& rt, int32_t e);

// ---- battle panels, attack objects, field objects, the player in battle ----
// Panels.
int32_t PanelSet(Rt& rt, int32_t panel, int32_t code, int32_t side);
void PanelProc(Rt& rt, int32_t panel);
int32_t PanelBackChk(Rt& rt, int32_t panel);
void PanelDraw(Rt& rt, int32_t panel, int32_t mode, int32_t target);
void PanelBgDraw(Rt& rt, int32_t panel, int32_t px, int32_t py, int32_t target);
void MarkDraw(Rt& rt, int32_t panel);
int32_t PanelFrame(Rt& rt, int32_t panel);
void PanelLeave(Rt& rt, int32_t panel, int32_t keep);
// Attack-object slots, placement and panel rules.
int32_t AtaGet(Rt& rt, int32_t start);
int32_t AtaSet(Rt& rt, int32_t a, int32_t kind, int32_t x, int32_t y, int32_t side, int32_t mode);
void AtaTblSet(Rt& rt, int32_t a);
void AtaEnd(Rt& rt, int32_t a);
void AtaPoseSet(Rt& rt, int32_t e, int32_t pose);
void AtaPrmSet(Rt& rt, int32_t a);
void AtaAimSet(Rt& rt, int32_t a, int32_t rule);
void AtaPosSet(Rt& rt, int32_t a, int32_t code);
int32_t PanelChoose(Rt& rt, int32_t a, int32_t side, int32_t mode, int32_t pick);
void PanelElemSet(Rt& rt, int32_t a, int32_t x, int32_t y, int32_t check);
void AtaObjPut(Rt& rt, int32_t a, int32_t kind);
int32_t ObjUniqueGet(Rt& rt, int32_t a, int32_t base);
int32_t EneSearch(Rt& rt, int32_t a, int32_t which);
int32_t AtaChildSet(Rt& rt, int32_t parent, int32_t x, int32_t y, int32_t mode, int32_t arg);
// Attack-object action, drawing and the hit path.
void AtaAction(Rt& rt, int32_t a, int32_t mode);
void AtaDraw(Rt& rt, int32_t a, int32_t layer, int32_t step);
void AtaHit(Rt& rt, int32_t a, int32_t pass);
int32_t AtaHitTime(Rt& rt, int32_t a);
void AtaHitArea(Rt& rt, int32_t a, int32_t shape);
int32_t AtaHitEff(Rt& rt, int32_t a, int32_t x, int32_t y, int32_t side);
int32_t AtaHitObj(Rt& rt, int32_t a, int32_t x, int32_t y, int32_t keep);
void AtaPanelEff(Rt& rt, int32_t a, int32_t x, int32_t y);
// The player in battle.
void DelvInit(Rt& rt, int32_t delv);
void DelvMove(Rt& rt, int32_t delv);
void TipUse(Rt& rt, int32_t delv, int32_t b);
void Delv_Action2(Rt& rt, int32_t delv, int32_t tid, int32_t bonus);
void TipNext(Rt& rt, int32_t delv);
void DelvAniSet(Rt& rt, int32_t delv, int32_t ani);
int32_t BusterSet(Rt& rt, int32_t delv, int32_t kind);
int32_t DelvAtaSet(Rt& rt, int32_t delv, int32_t id);
int32_t DelvStep(Rt& rt, int32_t delv, int32_t dx, int32_t dy, int32_t mode);
void DelvPanelChk(Rt& rt, int32_t delv);
int32_t Delv_Hit(Rt& rt, int32_t delv, int32_t type, int32_t damage, int32_t element);
void DelvDead(Rt& rt, int32_t delv);
void SoulSet(Rt& rt, int32_t delv, int32_t n);
void PlayerLvCalc(Rt& rt, int32_t tip);
void DelvDraw(Rt& rt, int32_t delv, int32_t advance);
void HpDraw(Rt& rt, int32_t delv, int32_t x, int32_t y);
void SoulDraw(Rt& rt, int32_t delv);
void TipNowDraw(Rt& rt, int32_t delv);
void HideNameDraw(Rt& rt, int32_t delv);
// Field objects.
void ObjSet(Rt& rt, int32_t oki, int32_t kind, int32_t x, int32_t y, int32_t side, int32_t power);
void ObjAtaSet(Rt& rt, int32_t oki);
void ObjPair(Rt& rt, int32_t oki);
int32_t ObjStep(Rt& rt, int32_t oki, int32_t dx, int32_t dy);
void ObjMove(Rt& rt, int32_t oki);
void ObjProc(Rt& rt, int32_t oki, int32_t damage, int32_t breaking, int32_t element);
void ObjDraw(Rt& rt, int32_t oki, int32_t advance);
int32_t PanelPick(Rt& rt, int32_t side);
// Enemy code the attack objects call. EneStep is the enemy's move check
// (EneMoveChk): 1 when it may step by (dx, dy), the panel then reserved.
int32_t EneStep(Rt& rt, int32_t e, int32_t dx, int32_t dy);
int32_t DelvHitChk(Rt& rt, int32_t e, int32_t type, int32_t damage, int32_t element);
int32_t PanelFreeChk(Rt& rt, int32_t e, int32_t x, int32_t y);

// ---- EN build's own methods ----
#if VYR_BUILD_EN
// Text layout.
int32_t EnTabX(Rt& rt, int32_t n);
void EnStrDrawCenter(Rt& rt, int32_t text, int32_t x, int32_t y);
void EnStrDrawRight(Rt& rt, int32_t text, int32_t x, int32_t y);
void EnTextDraw(Rt& rt, int32_t text, int32_t x, int32_t y);
void EnChoiceCursor(Rt& rt);
void LvTextDraw(Rt& rt);
void EnVodMarkDraw(Rt& rt);
void EnCustomWinDraw(Rt& rt, int32_t canvas);
void EnMarkDraw(Rt& rt);
void EnPaNameDraw(Rt& rt, int32_t row);
void EnResultWinDraw(Rt& rt);
// Options, choices and the Buster MAX rule.
void EnOptLoad(Rt& rt);
void EnOptReset(Rt& rt);
int32_t EnOptToggle(Rt& rt);
void EnOptValDraw(Rt& rt);
int32_t BusterMaxMul(Rt& rt, int32_t kind, int32_t power, int32_t bonus);
int32_t EnBossRecChk(Rt& rt, int32_t k);
void EnChoiceOpen(Rt& rt);
int32_t EnChoiceKey(Rt& rt);
void EnChoiceJump(Rt& rt, int32_t canvas);
void EnCustomPrompt(Rt& rt);
// Animated backgrounds.
void EnBgLoad(Rt& rt, int32_t canvas);
void EnAreaSet(Rt& rt);
void EnBgColSet(Rt& rt);
void EnMapPatch(Rt& rt);
void EnBgAnimStep(Rt& rt);
void EnPalDraw(Rt& rt);
void EnBgDraw(Rt& rt, int32_t inset);
void EnNetBackDraw(Rt& rt);
void EnNetBgDraw(Rt& rt, int32_t canvas, int32_t x, int32_t y);
void EnFieldFade(Rt& rt, int32_t canvas, int32_t a, int32_t b, int32_t c);
// The online arena's flat colour: the net map's colour unless that is none,
// a colour key or the Real World, then (155, 255, 210).
void resolve_battle_bg_colour(Rt& rt, int32_t& r, int32_t& g, int32_t& b);
#endif

}  // namespace HvCanvas

namespace Ene {
// Ene.<init>: an enemy that takes no part until it is placed.
void init(Rt& rt, int32_t e);
// Ene.Get: the chip entry (type 0, for a busting level), the zenny (1) or
// the bonus (2) that the enemy pays.
int32_t Get(Rt& rt, int32_t e, int32_t type, int32_t level);
}  // namespace Ene

namespace Ata {
// Ata.<init>: one attack-object slot.
void init(Rt& rt, int32_t a, int32_t slot);
}  // namespace Ata

}  // namespace vyr::VYR_NS
