// Every translated method of the first game's subsystems 4 to 10, declared
// before its body exists so that the calls between subsystems compile and
// link. Methods are free functions in a namespace per class; an instance
// method takes the receiver (for HvCanvas methods the canvas) after the
// runtime. Every Java value is passed as int32_t: ints, booleans and heap
// references alike.
#pragma once
#include <cstdint>

#include "games/common/scratchpad_access.h"
#include "games/common/service_methods.h"
#include "games/common/shared_methods.h"
#include "games/qeb/build.h"

namespace tovra {
// A forward declaration is enough, because the declarations below take the runtime by reference
// and never look inside it.
class DojaRuntime;
}

namespace qeb::QEB_NS {

namespace App {
// App.start: the canvas, made current, then the main loop on this thread.
void start(tovra::DojaRuntime& rt, int32_t app);
}  // namespace App

namespace HvCanvas {
// Corresponds to a Java static initialiser, which has no receiver, so it takes just the runtime;
// init below is given the canvas.
void clinit(tovra::DojaRuntime& rt);
void init(tovra::DojaRuntime& rt, int32_t canvas);
void AreaNameDraw(tovra::DojaRuntime& rt);
void AtaAction(tovra::DojaRuntime& rt, int32_t ata, int32_t mode);
void AtaAnime(tovra::DojaRuntime& rt, int32_t ata);
int32_t AtaChild(tovra::DojaRuntime& rt, int32_t parent, int32_t x, int32_t y, int32_t m, int32_t c);
int32_t AtaDamage(tovra::DojaRuntime& rt, int32_t ata, int32_t x, int32_t y, int32_t quiet);
void AtaDraw(tovra::DojaRuntime& rt, int32_t ata, int32_t layer, int32_t step);
int32_t AtaEffSet(tovra::DojaRuntime& rt, int32_t ata, int32_t x, int32_t y, int32_t muki);
void AtaEnd(tovra::DojaRuntime& rt, int32_t ata);
int32_t AtaGet(tovra::DojaRuntime& rt, int32_t start);
void AtaGraSet(tovra::DojaRuntime& rt, int32_t ata);
void AtaHit(tovra::DojaRuntime& rt, int32_t ata, int32_t mode);
void AtaHitArea(tovra::DojaRuntime& rt, int32_t ata, int32_t shape);
void AtaHitEff(tovra::DojaRuntime& rt, int32_t ata, int32_t x, int32_t y);
int32_t AtaHitTime(tovra::DojaRuntime& rt, int32_t ata);
void AtaObjPut(tovra::DojaRuntime& rt, int32_t ata, int32_t n);
void AtaPatSet(tovra::DojaRuntime& rt, int32_t ata);
int32_t AtaSet(tovra::DojaRuntime& rt, int32_t ata, int32_t id, int32_t x, int32_t y, int32_t muki, int32_t mode);
// Ten int32_t arguments in a row. The compiler cannot notice two that are swapped, so check each
// call against the order given here, and change declaration, body and calls together.
int32_t AtaSprDraw(tovra::DojaRuntime& rt, int32_t spr, int32_t ani, int32_t frm, int32_t x, int32_t y, int32_t ofs_x, int32_t ofs_y, int32_t mirror, int32_t se, int32_t silent);
void AtaStartPos(tovra::DojaRuntime& rt, int32_t ata, int32_t rule);
void AtaTarget(tovra::DojaRuntime& rt, int32_t ata, int32_t rule);
int32_t AtrChk(tovra::DojaRuntime& rt, int32_t canvas, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t bit);
void BattleDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t advance);
void BattleInit(tovra::DojaRuntime& rt, int32_t canvas, int32_t group);
void BattleMain(tovra::DojaRuntime& rt, int32_t canvas);
int32_t BattleRank(tovra::DojaRuntime& rt, int32_t canvas);
// Mode comes before the number. The skills page passes 1 and 11 after setting a skill and again
// after removing one.
void bgmPlay(tovra::DojaRuntime& rt, int32_t mode, int32_t n);
int32_t BitGet(tovra::DojaRuntime& rt, int32_t n, int32_t bits);
int32_t BusterSet(tovra::DojaRuntime& rt, int32_t delv, int32_t n);
void ChapterMapLoad(tovra::DojaRuntime& rt, int32_t canvas, int32_t k);
void ChapterTblLoad(tovra::DojaRuntime& rt, int32_t canvas);
int32_t Code99(tovra::DojaRuntime& rt, int32_t n);
void CustomCommit(tovra::DojaRuntime& rt, int32_t canvas);
void CustomMain(tovra::DojaRuntime& rt, int32_t canvas);
int32_t DataGet(tovra::DojaRuntime& rt, int32_t path, int32_t offset, int32_t length, int32_t checkmodel, int32_t array);
int32_t dataGetRes(tovra::DojaRuntime& rt, int32_t n);
int32_t DataOpen(tovra::DojaRuntime& rt, int32_t n);
void DebugMenu(tovra::DojaRuntime& rt, int32_t canvas);
int32_t Delv_Hit(tovra::DojaRuntime& rt, int32_t delv, int32_t kind, int32_t damage, int32_t elem);
void DelvAnime(tovra::DojaRuntime& rt, int32_t delv);
int32_t DelvAtaSet(tovra::DojaRuntime& rt, int32_t delv, int32_t kind);
void DelvDown(tovra::DojaRuntime& rt, int32_t delv);
void DelvDraw(tovra::DojaRuntime& rt, int32_t delv, int32_t advance);
void DelvInit(tovra::DojaRuntime& rt, int32_t delv);
void DelvLoad(tovra::DojaRuntime& rt, int32_t canvas);
void DelvMove(tovra::DojaRuntime& rt, int32_t delv);
void DelvPanelChk(tovra::DojaRuntime& rt, int32_t delv);
void DelvPoseSet(tovra::DojaRuntime& rt, int32_t delv, int32_t pose);
int32_t DelvStep(tovra::DojaRuntime& rt, int32_t delv, int32_t dx, int32_t dy, int32_t mode);
// The inline wrappers in this namespace pass their arguments on unchanged, under the short name,
// to the shared version in tovra::games. They have their bodies here and must stay inline, or each
// source file that includes the header would define them again and the link would fail.
inline void DialogShow(tovra::DojaRuntime& rt, int32_t title, int32_t text) {
  tovra::games::HvCanvas_DialogShow(rt, title, text);
}
void DispTest(tovra::DojaRuntime& rt, int32_t canvas);
void DL(tovra::DojaRuntime& rt, int32_t canvas);
int32_t EneAction(tovra::DojaRuntime& rt, int32_t ene);
void EneActSet(tovra::DojaRuntime& rt, int32_t ene, int32_t n);
void EneAnime(tovra::DojaRuntime& rt, int32_t ene);
int32_t EneAtaSet(tovra::DojaRuntime& rt, int32_t ene, int32_t kind);
void EneDelete(tovra::DojaRuntime& rt, int32_t ene);
void EneDown(tovra::DojaRuntime& rt, int32_t ene);
void EneDraw(tovra::DojaRuntime& rt, int32_t ene, int32_t advance);
// The hit on an enemy (also called DelvHitChk).
int32_t EneHitChk(tovra::DojaRuntime& rt, int32_t ene, int32_t kind, int32_t damage, int32_t elem);
int32_t EneMoveChk(tovra::DojaRuntime& rt, int32_t ene, int32_t dx, int32_t dy);
// An enemy's hit points under it (also called DelvNumDraw).
void EneNumDraw(tovra::DojaRuntime& rt, int32_t ene);
void EnePanelChk(tovra::DojaRuntime& rt, int32_t ene);
void EnePoseInit(tovra::DojaRuntime& rt, int32_t ene);
void EnePoseSet(tovra::DojaRuntime& rt, int32_t ene, int32_t pose);
int32_t EneSearch(tovra::DojaRuntime& rt, int32_t ata, int32_t which);
void EneSet(tovra::DojaRuntime& rt, int32_t ene, int32_t kind, int32_t column, int32_t row, int32_t variant, int32_t slot);
void EneStatSet(tovra::DojaRuntime& rt, int32_t ene, int32_t kind, int32_t variant);
void EneTurnPass(tovra::DojaRuntime& rt, int32_t ene, int32_t flag);
void EneWarp(tovra::DojaRuntime& rt, int32_t ata);
int32_t EscCh(tovra::DojaRuntime& rt, int32_t canvas);
void EventCmd(tovra::DojaRuntime& rt, int32_t canvas, int32_t type);
void EventEffect(tovra::DojaRuntime& rt, int32_t canvas, int32_t kind);
int32_t EventEnd(tovra::DojaRuntime& rt, int32_t canvas, int32_t type);
// Advances the running event by one call and reports its end with a negative result. The mail page
// calls it once per frame while ivent_flg is not negative, and marks the mail read on that result.
int32_t EventRun(tovra::DojaRuntime& rt, int32_t canvas);
void FieldDraw(tovra::DojaRuntime& rt, int32_t brighten, int32_t keep);
void FillDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t n);
void FlagClear(tovra::DojaRuntime& rt, int32_t object, int32_t i);
int32_t FlagLoad(tovra::DojaRuntime& rt);
int32_t FlagSave(tovra::DojaRuntime& rt);
void FlipDraw(tovra::DojaRuntime& rt, int32_t set, int32_t cell, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t flip);
// FlipDraw without dx and dy, which puts flip fifth among the int32_t arguments instead of
// seventh. A call moved from one to the other needs its arguments reordered, not just the name
// changed.
void FlipDraw2(tovra::DojaRuntime& rt, int32_t set, int32_t cell, int32_t x, int32_t y, int32_t flip);
int32_t FlipSprDraw(tovra::DojaRuntime& rt, int32_t set, int32_t anim, int32_t frame, int32_t column, int32_t row, int32_t dx, int32_t dy, int32_t flip);
// Takes x and y where FlipSprDraw takes a column and a row plus an offset, and has no flip
// argument.
int32_t FlipSprDraw2(tovra::DojaRuntime& rt, int32_t set, int32_t anim, int32_t frame, int32_t x, int32_t y);
void FlushWait(tovra::DojaRuntime& rt, int32_t canvas, int32_t ms);
// The folder edit backup (also called FolderBackup).
void FolderInit(tovra::DojaRuntime& rt, int32_t restore);
void FolderReset(tovra::DojaRuntime& rt, int32_t folder);
void GameInit(tovra::DojaRuntime& rt, int32_t canvas);
int32_t GetItem(tovra::DojaRuntime& rt, int32_t canvas, int32_t kind, int32_t dir, int32_t val);
void HideNameDraw(tovra::DojaRuntime& rt, int32_t delv);
void HpBoxDraw(tovra::DojaRuntime& rt, int32_t hp, int32_t x, int32_t y);
void HpDraw(tovra::DojaRuntime& rt, int32_t delv, int32_t x, int32_t y);
void ImgDraw(tovra::DojaRuntime& rt, int32_t n, int32_t x, int32_t y);
void ImgGet(tovra::DojaRuntime& rt, int32_t canvas);
void ImgLoad(tovra::DojaRuntime& rt, int32_t canvas, int32_t n);
void initHitFlags(tovra::DojaRuntime& rt);
void initMailNames(tovra::DojaRuntime& rt);
void initStrings(tovra::DojaRuntime& rt);
// The array reference comes first and the offset second. Both are int32_t, so a swapped pair
// compiles.
inline int32_t IntGet(tovra::DojaRuntime& rt, int32_t array, int32_t offset) {
  return tovra::games::HvCanvas_IntGet(rt, array, offset);
}
void ItemListMake(tovra::DojaRuntime& rt, int32_t adjust);
void ListFrameDraw(tovra::DojaRuntime& rt, int32_t canvas);
void Load(tovra::DojaRuntime& rt, int32_t canvas, int32_t n);
void MachiBanner(tovra::DojaRuntime& rt, int32_t canvas);
void MachiMain(tovra::DojaRuntime& rt, int32_t canvas);
void MapLoad(tovra::DojaRuntime& rt, int32_t canvas, int32_t map, int32_t arrival);
void MarkDraw(tovra::DojaRuntime& rt, int32_t panel);
// Selects message no; drawing is a separate call. The VOD pages pass 0 for ins, and for kind 3
// with page prompts, 4 with a library entry and 5 with a skill description. Call it before
// MesWinDraw or MesWinDraw2.
void mes(tovra::DojaRuntime& rt, int32_t no, int32_t ins, int32_t kind);
int32_t MesAltNo(tovra::DojaRuntime& rt, int32_t no);
int32_t MesBoxDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t mode, int32_t x, int32_t y, int32_t grey);
int32_t MesSkipChk(tovra::DojaRuntime& rt, int32_t canvas);
// Draws the message chosen by an earlier mes call. The VOD pages use mode 1 for prompts and mode
// 2, with 0 as the canvas, for skill descriptions, and ignore the result.
int32_t MesWinDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t mode);
// Its argument is a tip, not the canvas that MesWinDraw takes in the same place; mixing them up
// still compiles.
int32_t MesWinDraw2(tovra::DojaRuntime& rt, int32_t tip);
void mld(tovra::DojaRuntime& rt, int32_t canvas);
int32_t mldAddDL(tovra::DojaRuntime& rt, int32_t canvas);
int32_t mldget(tovra::DojaRuntime& rt);
int32_t MoveChack(tovra::DojaRuntime& rt, int32_t canvas, int32_t dx, int32_t dy);
void MoveCntSet(tovra::DojaRuntime& rt, int32_t canvas);
void NetBgDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t x, int32_t y);
void NetListDraw(tovra::DojaRuntime& rt);
void NetListMain(tovra::DojaRuntime& rt, int32_t canvas);
void NetMain(tovra::DojaRuntime& rt, int32_t canvas);
void NetObjDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t layer);
// The position comes after the number, then width, align and kind. The mail list, for example,
// passes 36 and 39 + 14 * r, so row 2 is at y 67, with width 16, align 3 and kind 1.
void NumDraw(tovra::DojaRuntime& rt, int32_t n, int32_t x, int32_t y, int32_t width, int32_t align, int32_t kind);
void ObjBreak(tovra::DojaRuntime& rt, int32_t obj);
void ObjDraw(tovra::DojaRuntime& rt, int32_t obj);
void ObjMove(tovra::DojaRuntime& rt, int32_t obj);
void ObjPair(tovra::DojaRuntime& rt, int32_t obj);
void ObjProc(tovra::DojaRuntime& rt, int32_t obj, int32_t damage, int32_t brk);
void ObjSet(tovra::DojaRuntime& rt, int32_t obj, int32_t kind, int32_t x, int32_t y, int32_t aim, int32_t power);
void OptionMenu(tovra::DojaRuntime& rt, int32_t canvas);
// The image comes first, then the palette. The skills page loads into image 0 either the number
// that SkillSet returned or vod_slot_col after a removal.
void PalLoad(tovra::DojaRuntime& rt, int32_t img, int32_t p);
int32_t PanelAriaChk(tovra::DojaRuntime& rt, int32_t panel);
void PanelDraw(tovra::DojaRuntime& rt, int32_t panel, int32_t mode, int32_t to_back);
void PanelElem(tovra::DojaRuntime& rt, int32_t ata, int32_t x, int32_t y, int32_t again);
void PanelFill(tovra::DojaRuntime& rt, int32_t panel, int32_t x, int32_t y, int32_t to_back);
int32_t PanelFrame(tovra::DojaRuntime& rt, int32_t panel);
int32_t PanelFreeChk(tovra::DojaRuntime& rt, int32_t who, int32_t x, int32_t y);
void PanelInit(tovra::DojaRuntime& rt, int32_t panel, int32_t x, int32_t y, int32_t kind);
void PanelLeave(tovra::DojaRuntime& rt, int32_t panel, int32_t air);
int32_t PanelPick(tovra::DojaRuntime& rt, int32_t side);
void PanelProc(tovra::DojaRuntime& rt, int32_t panel);
int32_t PanelRandom(tovra::DojaRuntime& rt, int32_t who, int32_t mode);
void PanelSet(tovra::DojaRuntime& rt, int32_t panel, int32_t state, int32_t side);
int32_t PaSearch(tovra::DojaRuntime& rt, int32_t canvas);
int32_t PaStepChk(tovra::DojaRuntime& rt, int32_t canvas, int32_t id, int32_t code, int32_t recipe, int32_t step);
void PaTblLoad(tovra::DojaRuntime& rt, int32_t canvas);
int32_t PicChk(tovra::DojaRuntime& rt);
void PicLoad(tovra::DojaRuntime& rt, int32_t canvas, int32_t town, int32_t flag);
// The receiver arrives in the parameter called frame; type and code follow as two plain ints in
// that order.
void processEvent(tovra::DojaRuntime& rt, int32_t frame, int32_t type, int32_t code);
void ProgressDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t row, int32_t value);
void QuestInstall(tovra::DojaRuntime& rt, int32_t canvas, int32_t mode, int32_t id);
void QuestMenu(tovra::DojaRuntime& rt, int32_t canvas);
void QuestMenuOpen(tovra::DojaRuntime& rt, int32_t canvas);
int32_t QuestMesNo(tovra::DojaRuntime& rt, int32_t canvas);  // also QuestPos
void QuestNameLoad(tovra::DojaRuntime& rt, int32_t canvas);
void QuestPatch(tovra::DojaRuntime& rt, int32_t canvas, int32_t mode);  // also QuestKeep
void QuestReset(tovra::DojaRuntime& rt, int32_t canvas);  // also QuestFlagReset
void QuestSet(tovra::DojaRuntime& rt, int32_t canvas);
int32_t QuestTblParse(tovra::DojaRuntime& rt, int32_t level, int32_t bits);
int32_t QuestTblRead(tovra::DojaRuntime& rt, int32_t level, int32_t bits);
int32_t QuestTextOpen(tovra::DojaRuntime& rt, int32_t k);
void rank(tovra::DojaRuntime& rt, int32_t canvas, int32_t mode, int32_t n);
void RankingMain(tovra::DojaRuntime& rt, int32_t canvas);
int32_t RankUp(tovra::DojaRuntime& rt);
// Path and array are both references held in int32_t; the path goes first.
inline int32_t ResRead(tovra::DojaRuntime& rt, int32_t path, int32_t array) {
  return tovra::games::HvCanvas_ResRead(rt, path, array);
}
void run(tovra::DojaRuntime& rt, int32_t canvas);
void Save(tovra::DojaRuntime& rt, int32_t canvas, int32_t n);
int32_t ScenarioInstall(tovra::DojaRuntime& rt, int32_t canvas, int32_t n);
void ScoreDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t mode);
int32_t ScoreReq(tovra::DojaRuntime& rt, int32_t kind, int32_t entry);
void ScreenClear(tovra::DojaRuntime& rt, int32_t canvas);
void sePlay(tovra::DojaRuntime& rt, int32_t id, int32_t priority);
void ServerSave(tovra::DojaRuntime& rt, int32_t canvas, int32_t record, int32_t n);
void ShopDraw(tovra::DojaRuntime& rt);
void ShopFrameDraw(tovra::DojaRuntime& rt, int32_t canvas);
void ShopListMake(tovra::DojaRuntime& rt, int32_t canvas);
void ShopLoad(tovra::DojaRuntime& rt, int32_t canvas, int32_t n);
void ShopMain(tovra::DojaRuntime& rt, int32_t canvas);
int32_t SidePanelGet(tovra::DojaRuntime& rt, int32_t ata, int32_t side, int32_t pick, int32_t k);
int32_t SkillColCalc(tovra::DojaRuntime& rt);
// The skills page calls this in every focus state, after the slot highlight or the blinking
// preview, so those are drawn first.
void SkillListDraw(tovra::DojaRuntime& rt);
// The argument is a grid cell, not a list position or an item_tbl index. Afterwards the skills
// page loads the palette for vod_slot_col again and reruns StatusCalc, since giving up a skill can
// break the limits.
void SkillRemove(tovra::DojaRuntime& rt, int32_t c);
// Takes an item_tbl index, as found in item_list, not the row the cursor is on. A negative result
// means the skill was not set; otherwise it is the palette number to hand to PalLoad.
int32_t SkillSet(tovra::DojaRuntime& rt, int32_t i);
// Takes a grid cell. The skills page sets the colour just before the call, one for a newly set
// skill and another for the cell under the hand.
void SkillSlotDraw(tovra::DojaRuntime& rt, int32_t c);
void SoftLabelSet(tovra::DojaRuntime& rt, int32_t canvas, int32_t key, int32_t label);
void SortWinDraw(tovra::DojaRuntime& rt);
void SoundLoad(tovra::DojaRuntime& rt, int32_t canvas);
void SoundProc(tovra::DojaRuntime& rt, int32_t canvas);
int32_t SpBlockOpen(tovra::DojaRuntime& rt, int32_t n);
// Counts in values, where SpSave takes a length for its data; the position sits between the two in
// both.
inline int32_t SpIntSave(tovra::DojaRuntime& rt, int32_t values, int32_t pos, int32_t count) {
  return tovra::games::HvCanvas_SpIntSave(rt, values, pos, count);
}
// Shares the order data, position, length with SpSave, so a matching load and save can be written
// with the same arguments.
inline int32_t SpLoad(tovra::DojaRuntime& rt, int32_t data, int32_t pos, int32_t len) {
  return tovra::games::HvCanvas_SpLoad(rt, data, pos, len);
}
// Has no data argument: position and length move one place forward compared with SpLoad.
inline int32_t SpLoadIn(tovra::DojaRuntime& rt, int32_t pos, int32_t len) {
  return tovra::games::HvCanvas_SpLoadIn(rt, pos, len);
}
// Set and cell come before the position. A skill icon, for example, is set 51 plus its kind and
// the cell of its number. A flip mode turned on before the call must be turned off again by the
// caller, as the skills page does.
void SprDraw(tovra::DojaRuntime& rt, int32_t set, int32_t cell, int32_t x, int32_t y, int32_t to_back);
void SprDrawClip(tovra::DojaRuntime& rt, int32_t set, int32_t cell, int32_t x, int32_t y);
void SprLoad(tovra::DojaRuntime& rt, int32_t canvas);
inline int32_t SpSave(tovra::DojaRuntime& rt, int32_t data, int32_t pos, int32_t len) {
  return tovra::games::HvCanvas_SpSave(rt, data, pos, len);
}
// The receiver is passed first although the call concerns a slot, because instance methods take it
// right after the runtime.
inline int32_t SpStrLoad(tovra::DojaRuntime& rt, int32_t receiver, int32_t slot) {
  return tovra::games::HvCanvas_SpStrLoad(rt, receiver, slot);
}
// The string stands between receiver and slot, so the slot is the third int32_t here but the
// second in SpStrLoad.
inline void SpStrSave(tovra::DojaRuntime& rt, int32_t receiver, int32_t s, int32_t slot) {
  tovra::games::HvCanvas_SpStrSave(rt, receiver, s, slot);
}
// A result of 0 means the present skills keep within the limits; the skills page answers any other
// with a message and refuses to leave. That page saves now_hp before the call and restores it
// afterwards, which a new caller has to do too if HP must stay the same.
int32_t StatusCalc(tovra::DojaRuntime& rt, int32_t canvas, int32_t mode);
// Text is a string reference, so a number has to be turned into a string first. The list pages
// place text 13 below the icon of the same row: 54 + 15 * r against 41 + 15 * r.
void StrDraw(tovra::DojaRuntime& rt, int32_t text, int32_t x, int32_t y);
void StrDrawBuf(tovra::DojaRuntime& rt, int32_t text, int32_t x, int32_t y);
// Takes the same arguments as StrDraw and StrDrawBuf, so a wrong choice among the three shows on
// screen and not at compile time.
void StrDrawCenter(tovra::DojaRuntime& rt, int32_t text, int32_t x, int32_t y);
void SysLoad(tovra::DojaRuntime& rt);
void SysSave(tovra::DojaRuntime& rt);
// Record is a number counted from 1 when the mail page calls this, with source 2: the newest of 10
// mails is record 10.
void TblLoad(tovra::DojaRuntime& rt, int32_t canvas, int32_t record, int32_t source);
void TblReadA(tovra::DojaRuntime& rt, int32_t record, int32_t index, int32_t first, int32_t second);
// Has the same parameter types as TblReadA, so the two need separate names; as overloads they
// would be one and the same declaration.
void TblReadB(tovra::DojaRuntime& rt, int32_t record, int32_t index, int32_t first, int32_t second);
void TblReadC(tovra::DojaRuntime& rt, int32_t record, int32_t stream);
void TblReadD(tovra::DojaRuntime& rt, int32_t record, int32_t index, int32_t stream);
void TextBoxDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t text, int32_t x, int32_t y);
void TextLoad(tovra::DojaRuntime& rt, int32_t canvas, int32_t idx, int32_t rec);
void TileEvent(tovra::DojaRuntime& rt, int32_t canvas);
int32_t TipAdd(tovra::DojaRuntime& rt, int32_t folder, int32_t pos, int32_t entry);
void TipAtkDraw(tovra::DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
// The Tip drawing calls on the library page take the value stored in the tip table, not the
// library index used to look it up.
void TipAtkDrawR(tovra::DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
// Mode and flag follow the position. The library page passes 1 for both and leaves the call out on
// its last tab, along with TipIconDraw.
void TipCardDraw(tovra::DojaRuntime& rt, int32_t tip, int32_t x, int32_t y, int32_t mode, int32_t flag);
void TipCodeDraw(tovra::DojaRuntime& rt, int32_t tip, int32_t code, int32_t x, int32_t y, int32_t flag);
void TipCollect(tovra::DojaRuntime& rt, int32_t tip);
int32_t TipCount(tovra::DojaRuntime& rt, int32_t folder);
void TipDeal(tovra::DojaRuntime& rt, int32_t folder, int32_t n);
void TipElemDraw(tovra::DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
void TipIconDraw(tovra::DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
// The folder sort (also called FolderSort).
int32_t TipListMake(tovra::DojaRuntime& rt, int32_t folder, int32_t key, int32_t last);
void TipMbDraw(tovra::DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
// One folder edit move (also called FolderEdit).
int32_t TipMove(tovra::DojaRuntime& rt, int32_t a, int32_t b, int32_t mode);
int32_t TipName(tovra::DojaRuntime& rt, int32_t canvas, int32_t kind, int32_t val);
void TipNameDraw(tovra::DojaRuntime& rt, int32_t tip, int32_t x, int32_t y);
void TipNext(tovra::DojaRuntime& rt, int32_t delv);
void TipNowDraw(tovra::DojaRuntime& rt, int32_t delv);
int32_t TipRandom(tovra::DojaRuntime& rt, int32_t row);
void TipRead(tovra::DojaRuntime& rt, int32_t tip, int32_t index, int32_t first, int32_t second);
void TipSelCalc(tovra::DojaRuntime& rt, int32_t canvas);
int32_t TipSelChk(tovra::DojaRuntime& rt, int32_t canvas, int32_t entry);
void TipSort(tovra::DojaRuntime& rt, int32_t canvas, int32_t key);
void TipTblLoad(tovra::DojaRuntime& rt, int32_t canvas);
void TipUse(tovra::DojaRuntime& rt, int32_t delv, int32_t mode);
void TitleMain(tovra::DojaRuntime& rt, int32_t canvas);
void TraderDraw(tovra::DojaRuntime& rt);
void TraderFrameDraw(tovra::DojaRuntime& rt, int32_t canvas);
void TraderMain(tovra::DojaRuntime& rt, int32_t canvas);
void TraderSwap(tovra::DojaRuntime& rt, int32_t dir);
void TraderTblLoad(tovra::DojaRuntime& rt, int32_t canvas, int32_t n);
// The text comes first and the separator second, both as int32_t.
inline int32_t UrlCut(tovra::DojaRuntime& rt, int32_t text, int32_t separator) {
  return tovra::games::HvCanvas_UrlCut(rt, text, separator);
}
void urlSet(tovra::DojaRuntime& rt, int32_t canvas);
void ValInit(tovra::DojaRuntime& rt, int32_t canvas, int32_t flag);
// The argument is a page number. VodMenu below has the same parameter types but expects the
// canvas, so neither call can stand in for the other.
void VodDraw(tovra::DojaRuntime& rt, int32_t page);
void VodMenu(tovra::DojaRuntime& rt, int32_t canvas);
void WazaSet(tovra::DojaRuntime& rt, int32_t ata);
// The pages call this just before MesWinDraw, with window 6, so that the message is drawn after
// its window.
void WinDraw(tovra::DojaRuntime& rt, int32_t canvas, int32_t n);
// Takes a face and a position but no canvas; the mail page gives it the face from the mail record.
void WinDraw2(tovra::DojaRuntime& rt, int32_t face, int32_t x, int32_t y);
int32_t WinDrawAnim(tovra::DojaRuntime& rt, int32_t canvas, int32_t a, int32_t b, int32_t c, int32_t d);  // also FaceRowDraw
int32_t Wipe(tovra::DojaRuntime& rt, int32_t canvas, int32_t step, int32_t kind);
int32_t ZoneChk(tovra::DojaRuntime& rt, int32_t canvas, int32_t axis);
#if QEB_BUILD_EN
// EN build only.
int32_t BusterMaxMul(tovra::DojaRuntime& rt, int32_t kind, int32_t power);
// The functions in this block are declared in the EN build alone, so a call needs the same
// preprocessor condition around it. An ordinary if on kEnBuild is not enough: the name must still
// be known in the branch that does not run.
int32_t BusterMaxToggle(tovra::DojaRuntime& rt);
int32_t EnCodeFix(tovra::DojaRuntime& rt, int32_t status, int32_t kind, int32_t buf);
void EnMesDraw(tovra::DojaRuntime& rt, int32_t no, int32_t ins, int32_t kind);
void EnObjMark(tovra::DojaRuntime& rt, int32_t canvas);
void EnObjStep(tovra::DojaRuntime& rt, int32_t canvas);
void EnSprDraw(tovra::DojaRuntime& rt);
void EnStatClear(tovra::DojaRuntime& rt, int32_t canvas);
void EnTblRead(tovra::DojaRuntime& rt, int32_t stream, int32_t buffer);
void EnTextMake(tovra::DojaRuntime& rt, int32_t row, int32_t x, int32_t y);
int32_t EnUrlParam(tovra::DojaRuntime& rt, int32_t url);
void LvTextDraw(tovra::DojaRuntime& rt);
void OptValueDraw(tovra::DojaRuntime& rt);
void StrDrawRight(tovra::DojaRuntime& rt, int32_t text, int32_t x, int32_t y);
int32_t StrWidth(tovra::DojaRuntime& rt, int32_t n);
#endif
}  // namespace HvCanvas

namespace Delv {
// Each class has its own namespace because several init functions share one signature. Call them
// by qualified name: with two of these namespaces opened by using directives, a plain init(rt,
// self) would be ambiguous.
void init(tovra::DojaRuntime& rt, int32_t self);
}  // namespace Delv

namespace Ene {
void init(tovra::DojaRuntime& rt, int32_t self);
// The receiver comes first, then kind and rank.
int32_t Get(tovra::DojaRuntime& rt, int32_t self, int32_t kind, int32_t rank);
}  // namespace Ene

namespace Ata {
// Also takes a slot, as Okimono's init does; the other classes after HvCanvas are set up from the
// receiver alone.
void init(tovra::DojaRuntime& rt, int32_t self, int32_t slot);
}  // namespace Ata

namespace Okimono {
void init(tovra::DojaRuntime& rt, int32_t self, int32_t slot);
}  // namespace Okimono

namespace Folder {
void init(tovra::DojaRuntime& rt, int32_t self);
}  // namespace Folder

namespace DataObj {
void init(tovra::DojaRuntime& rt, int32_t self);
}  // namespace DataObj

}  // namespace qeb::QEB_NS
