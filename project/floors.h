#pragma once

// The floors of a project: the LAYER_<n> sections of the project .dat, the special floors, the
// captions of the floor chooser and the floor numbers. Pure functions over FLOORREC lists and
// the .dat file; the project controller keeps the list and the chooser.

#include "engine/datasource.h"
#include "project/action_names.h"
#include "project/main_state.h"

#include <QString>
#include <QStringList>

#include <span>
#include <vector>

namespace project {

// Floor numbers: ordinary floors 1..96 (0 may occur), and the three special floors.
inline constexpr int kSiteFloor = 99;   // "межевой план", the only floor with blago_99
inline constexpr int kPrint1Floor = 98; // "план для печати 1"
inline constexpr int kPrint2Floor = 97; // "план для печати 2"
inline constexpr int kLastOrdinaryFloor = 96;

struct SpecialFloorInfo {
    int number;
    const char* caption;    // in the chooser and in FLOORREC::Etazh in memory
    const char* storedWord; // Etazh as the .dat stores it
    ActionName addAction;
    const char* addCaption;
    const char* existsText; // the refusal of a second one
};
// 99, 98, 97: the order the chooser lists them in.
std::span<const SpecialFloorInfo> SpecialFloors();
// Null when the caption is none of the three.
const SpecialFloorInfo* SpecialFloorByCaption(const QString& caption);
const SpecialFloorInfo* SpecialFloorByNumber(int number);
[[nodiscard]] bool IsSpecialFloorNumber(int number);
[[nodiscard]] bool IsSpecialCaption(const QString& caption);
// The caption a stored Etazh word stands for ("абрис" and "межевой план" both give the site
// plan); any other text unchanged.
[[nodiscard]] QString CaptionFromStoredEtazh(const QString& etazh);
// The Etazh text the .dat keeps for a record (the stored word of a special caption).
[[nodiscard]] QString StoredEtazh(const QString& etazh);

// The words an ordinary floor may have in place of a number.
[[nodiscard]] const QStringList& FloorKindWords();

// The chooser caption of a floor: a special caption as it is; otherwise
// "Litera; Etazh-й этаж; Kvartira кв" ("-й этаж" only for an integer Etazh), with ";  кв"
// removed so that an empty flat leaves letter and floor.
[[nodiscard]] QString FloorCaption(const FLOORREC& floor);
[[nodiscard]] bool IsSpecialFloorRecord(const FLOORREC& floor);
[[nodiscard]] int CountOrdinaryFloors(const std::vector<FLOORREC>& floors);

// The number of the first floor whose caption is exactly caption; empty when none. Floors are
// found by their computed caption, never by taking a caption apart.
[[nodiscard]] QString FloorNumberOfCaption(const std::vector<FLOORREC>& floors,
                                           const QString& caption);
// Null when no floor has that number.
const FLOORREC* FindFloor(const std::vector<FLOORREC>& floors, int number);

// The number for a new ordinary floor: 1 for an empty list, else the smallest of 1..96 that no
// floor uses, else 0 when 0 is free too; -1 when every number is taken.
[[nodiscard]] int NextFreeFloorIndex(const std::vector<FLOORREC>& floors);

// The non-empty letters, each once (ignoring case, the first spelling kept), sorted ignoring
// case and joined by "|"; " " when there is none.
[[nodiscard]] QString FloorLettersList(const std::vector<FLOORREC>& floors);

// The floors in chooser order: the special ones present (99, 98, 97), then the ordinary ones
// in list order.
[[nodiscard]] std::vector<const FLOORREC*> ChooserOrder(const std::vector<FLOORREC>& floors);
// Where a new special caption goes among the chooser's captions so that 99, 98, 97 stay first
// and in that order.
[[nodiscard]] int SpecialInsertPosition(const QStringList& captions, int number);

// A record as AddFloor makes it (ScaleFix "500" for a special floor, else "100"; SpecColor
// "clBlack"; empty Comment).
[[nodiscard]] FLOORREC MakeFloorRecord(const QString& litera, const QString& etazhei,
                                       const QString& postroen, const QString& etazh,
                                       const QString& kvartira, const QString& tip,
                                       const QString& buildName, int number);

// "LAYER_" + n.
[[nodiscard]] QString FloorSectionName(int number);
// The eleven keys in the order they are written.
[[nodiscard]] const QStringList& FloorSectionKeys();
// Writes all eleven keys in order, Etazh as its stored word. False when the file cannot be
// written.
bool WriteFloorSection(const QString& datPath, const FLOORREC& floor);
// The section read back (missing keys empty, a stored special word as its caption).
[[nodiscard]] FLOORREC ReadFloorSection(const QString& datPath, int number);

// The keys written for a main_<n> that has no section: Litera, Etazhei, Postroen, Etazh,
// Kvartira, Tip, IndexSloya.
[[nodiscard]] QList<QPair<QString, QString>> DefaultSectionKeys(int number);

// The scale and wall colour mode of a floor's section, with their defaults ("100", or "500" on
// a special floor; "clBlack").
[[nodiscard]] QString FloorScaleFixOf(const QString& datPath, int number);
[[nodiscard]] QString FloorSpecColorOf(const QString& datPath, int number);

// What LoadFloorList found.
struct FloorListLoad {
    std::vector<FLOORREC> floors;
    bool datMissing = false;
    // Sections that could not be taken as they stand, one line each.
    QStringList problems;
    // Numbers of listed floors whose datasets are missing.
    std::vector<int> floorsWithoutDatasets;
};

// Builds the floor list of a project from its .dat (the working copy):
// 1. every dataset of kvz named main_<n> without a section gets the default keys;
// 2. the sections named LAYER_<n> are read in file order, each number once;
// 3. an empty result becomes the one default floor 1 (nothing written).
// A section whose name carries no floor number 0..99 is skipped, a second section of a number
// is skipped, and an IndexSloya that differs from the section's number is corrected; each of
// these is told in problems.
[[nodiscard]] FloorListLoad LoadFloorList(engine::DataSource* kvz, const QString& datPath);

// Trims the texts of a new floor and checks them: no floor of the list may have the same
// caption. The refusal text, empty when the floor can be added.
[[nodiscard]] QString CheckNewFloor(const std::vector<FLOORREC>& floors, const FLOORREC& floor);

} // namespace project
