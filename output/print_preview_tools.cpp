// The layout tools, the element commands and the routing of mouse and key events over the page.

#include "output/print_preview.h"

#include "common/form_dialog.h"
#include "common/messages.h"
#include "common/number_text.h"
#include "engine/layout_control.h"
#include "engine/map_control.h"
#include "engine/map_style_dialog.h"
#include "engine/workspace.h"
#include "project/action_registry.h"
#include "styles/style_codec.h"
#include "project/form_action_names.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWheelEvent>

namespace output {

using namespace project::action_names;

namespace {

// One row ties an action to either a layout action or a map tool. SetTool reads zero as "not of
// this kind", so the constant that is filled in must not be zero.
struct ToolRow {
    ActionName name;
    int lytAction; // 0: a map tool
    int mapTool;
};

// SetTool accepts just the actions listed here and clears the check marks of the others, so a tool
// left out would be ignored and would not take part in the mutual exclusion.
constexpr ToolRow kTools[] = {
    {ACT_SELECT, engine::kLytActionSelect, 0},
    {ACT_ZOOMOUT, engine::kLytActionZoomOut, 0},
    {ACT_ZOOMIN, engine::kLytActionZoomIn, 0},
    {ACT_PAN, engine::kLytActionPan, 0},
    {ACT_ADD_LINE, engine::kLytActionLine, 0},
    {ACT_CREATE_RECT, engine::kLytActionRectangle, 0},
    {ACT_CREATE_ELLIPSE, engine::kLytActionEllipse, 0},
    {ACT_CREATE_REGION, engine::kLytActionRegion, 0},
    {ACT_CREATE_POLY, engine::kLytActionPolyline, 0},
    {ACT_ADD_TEXT, engine::kLytActionText, 0},
    {ACT_CREATE_MAP, engine::kLytActionMap, 0},
    {ACT_ADD_DIRECTION, engine::kLytActionDirection, 0},
    {ACT_ADD_PT, engine::kLytActionPoint, 0},
    {ACT_ADD_PICT, engine::kLytActionPicture, 0},
    {ACT_MAP_PAN, 0, engine::kLytMapPan},
    {ACT_MAP_ZOOMIN, 0, engine::kLytMapZoomIn},
    {ACT_MAP_ZOOMOUT, 0, engine::kLytMapZoomOut},
    {ACT_MAP_ZOOMFREE, 0, engine::kLytMapZoomFree},
};

// The pointer leads into the constant table, so it never dangles. Null means that the action is
// not a tool.
const ToolRow* FindTool(ActionName name)
{
    for (const ToolRow& t : kTools)
        if (name == t.name)
            return &t;
    return nullptr;
}

// Drawing tools, during which a right click belongs to the drawing.
constexpr ActionName kDrawingTools[] = {ACT_CREATE_POLY, ACT_CREATE_REGION,  ACT_CREATE_MAP,
                                         ACT_CREATE_RECT, ACT_CREATE_ELLIPSE, ACT_ADD_TEXT,
                                         ACT_ADD_LINE,    ACT_ADD_PICT};

// Joins the text style and four options into one string that ACT_OBJ_STYLEExecute compares before
// and after its dialog. The commas keep neighbouring numbers apart: 1 and 23 give "1,23," while 12
// and 3 give "12,3,".
QString TextSignature(const engine::LytText& t)
{
    return styles::TextStyleToStr(t.TextStyle(), false) + QString::number(t.Option12()) +
           QStringLiteral(",") + QString::number(t.Option14()) + QStringLiteral(",") +
           common::FloatToStr(t.Option16()) + QStringLiteral(",") + QString::number(t.Option13()) +
           QStringLiteral(",");
}

// A double click this soon after a wheel step is taken as part of the wheel's turn.
constexpr qint64 kWheelQuietMs = 1000;

} // namespace

// ---------------------------------------------------------------------------------------------
// Tools

bool TFormPrintPreview::IsToolChecked(ActionName name) const
{
    return actions_->IsChecked(name);
}

// Makes one tool current. A layout tool is passed to the layout; a map tool is instead switched on
// in the single selected map. If there is no such map, the call falls back to a layout tool by
// calling itself once. An action that is not a tool changes nothing.
void TFormPrintPreview::SetTool(ActionName actionName)
{
    const ToolRow* tool = FindTool(actionName);
    if (!tool)
        return;
    // Kept before currentTool_ is overwritten, because the fallback below needs the old tool.
    const ActionName before = currentTool_;
    for (const ToolRow& t : kTools)
        Action(t.name)->setChecked(actionName == t.name);
    currentTool_ = actionName;
    // A map tool skips this, leaving the layout with the action it had.
    if (tool->lytAction != 0)
        layout_->SetLytAction(tool->lytAction);

    engine::LytElements& elements = layout_->Elements();
    // Elements are numbered from 1, so the loop includes Count(). Switching the flag off in all
    // maps first ensures that a map used earlier does not stay in map-tool mode after the tool or
    // the selection has changed.
    for (int i = 1; i <= elements.Count(); ++i)
        if (auto* map = dynamic_cast<engine::LytMap*>(elements.Item(i)))
            map->SetOption12(false);
    if (tool->mapTool != 0) {
        engine::LytSelection& selection = layout_->Selection();
        auto* map =
            selection.Count() == 1 ? dynamic_cast<engine::LytMap*>(selection.Item(1)) : nullptr;
        if (map) {
            map->SetOption12(true);
            map->SetOption13(tool->mapTool);
        } else {
            // Back to the tool before; when that was a map tool too, to the selection tool,
            // which would otherwise be tried again without end.
            const ToolRow* previous = FindTool(before);
            // Example: with ACT_PAN current and no map selected, ACT_MAP_PAN leads back to
            // ACT_PAN; coming from ACT_MAP_ZOOMIN it leads to ACT_SELECT. The target has no map
            // tool, so the nested call cannot come here again. It also restores the check marks
            // and shows its own status text, hence the return.
            SetTool(previous && previous->mapTool == 0 ? before : ACT_SELECT);
            return;
        }
    }
    statusBar_->showMessage(QStringLiteral("Инструмент: ") + Action(actionName)->toolTip());
    layout_->Refresh();
}

// Zooms one step around a fixed point. It does nothing unless the layout or its viewport has the
// keyboard focus.
void TFormPrintPreview::ZoomStep(bool in)
{
    if (!layout_->hasFocus() && !layout_->viewport()->hasFocus())
        return;
    QPointF at = layout_->viewport()->mapFromGlobal(QCursor::pos());
    // When the cursor is outside the page view, for instance over a button, the middle of the view
    // is used: (400, 300) for a view of 800 by 600.
    if (!layout_->viewport()->rect().contains(at.toPoint()))
        at = QPointF(layout_->viewport()->width() / 2.0, layout_->viewport()->height() / 2.0);
    layout_->ZoomStep(in, at);
    layout_->Refresh();
}

// Sets the scale of the selected map as 1 : denominator; zero or a negative number shows the whole
// map instead. An empty selection brings a message, but several elements or a single one that is
// not a map end the call silently.
void TFormPrintPreview::ScaleItemClick(int denominator)
{
    engine::LytSelection& selection = layout_->Selection();
    if (selection.Count() == 0) {
        common::ShowMessage(QStringLiteral("Выделите карту."));
        return;
    }
    auto* map = selection.Count() == 1 ? dynamic_cast<engine::LytMap*>(selection.Item(1)) : nullptr;
    if (!map)
        return;
    if (denominator > 0)
        map->SetScale(1.0 / denominator);
    else
        map->ViewEntire();
    layout_->Refresh();
    actions_->Execute(ACT_REFRESH);
    EditCommitted();
}

// ---------------------------------------------------------------------------------------------
// Element commands

void TFormPrintPreview::ACT_DELETEExecute()
{
    // The empty selection is caught before anything is touched, so no edit is committed for a
    // command that had nothing to work on. Grouping and ungrouping do the same.
    if (layout_->Selection().Count() == 0) {
        common::ShowMessage(QString::fromUtf8(kSelectObjectsText));
        return;
    }
    layout_->Selection().Delete();
    layout_->Refresh();
    EditCommitted();
}

void TFormPrintPreview::ACT_OBJ_GROUPExecute()
{
    if (layout_->Selection().Count() == 0) {
        common::ShowMessage(QString::fromUtf8(kSelectObjectsText));
        return;
    }
    // Must come before Group, so that the history takes the shape points as they are while the
    // elements still stand separately.
    history_->CacheShapePoints();
    layout_->Selection().Group();
    layout_->Refresh();
    EditCommitted();
}

void TFormPrintPreview::ACT_OBJ_UNGROUPExecute()
{
    if (layout_->Selection().Count() == 0) {
        common::ShowMessage(QString::fromUtf8(kSelectObjectsText));
        return;
    }
    layout_->Selection().Ungroup();
    layout_->Refresh();
    EditCommitted();
}

// Shared body of eight arranging commands. The table maps the action to a method of the selection,
// so a new command of this sort needs one more row. An empty selection or an unlisted action does
// nothing and commits nothing.
void TFormPrintPreview::AlignCommand(ActionName name)
{
    engine::LytSelection& s = layout_->Selection();
    if (s.Count() == 0)
        return;
    const std::pair<ActionName, void (engine::LytSelection::*)()> ops[] = {
        {ACT_ALIGN_TOP, &engine::LytSelection::AlignTop},
        {ACT_ALIGN_BOTTOM, &engine::LytSelection::AlignBottom},
        {ACT_ALIGN_LEFT, &engine::LytSelection::AlignLeft},
        {ACT_ALIGN_RIGHT, &engine::LytSelection::AlignRight},
        {ACT_SAME_WIDTH, &engine::LytSelection::SameWidth},
        {ACT_SAME_HEIGHT, &engine::LytSelection::SameHeight},
        {ACT_CENTER_VERT, &engine::LytSelection::CenterVertical},
        {ACT_CENTER_HOR, &engine::LytSelection::CenterHorizontal},
    };
    for (const auto& [n, op] : ops) {
        if (name == n) {
            (s.*op)();
            layout_->Refresh();
            EditCommitted();
            return;
        }
    }
}

// Opens the properties of a single element and commits only if the history finds the layout
// changed, so closing the dialog without a change leaves no edit behind.
void TFormPrintPreview::ACT_INFOExecute()
{
    engine::LytSelection& s = layout_->Selection();
    if (s.Count() != 1) {
        common::ShowMessage(QStringLiteral("Информация применима только к одному объекту."));
        return;
    }
    engine::LytElement* e = s.Item(1);
    auto* text = dynamic_cast<engine::LytText*>(e);
    // The old text has to be taken now, as the dialog works on the element itself. For other
    // elements it stays empty and is not used.
    const QString before = text ? text->Text() : QString();
    layout_->PropertiesDialog(*e);
    if (!history_->LayoutChanged())
        return;
    // A name marks the text as a parameter that the next template update refills from the project.
    // Only the answer Yes clears the name, which lets the typed text survive that update;
    // otherwise the name stays, and the text would be replaced then.
    if (text && text->Text() != before && !text->Name().isEmpty()) {
        const int answer = common::AskConfirm(
            QStringLiteral("Вы изменили текст для параметра.\rПри следующем обновлении шаблона "
                           "текст вернется согласно проекту.\rУдалить пометку о параметре, чтобы "
                           "сохранить текст?"),
            common::mbYes | common::mbNo | common::mbCancel);
        if (answer == common::mrYes)
            text->SetName(QString());
    }
    layout_->Refresh();
    EditCommitted();
}

// Gives all selected elements the same width and height. The fields start with the size of the
// first element, and the keys B0 and B1 connect a field with its filter and with the value read
// back later.
void TFormPrintPreview::ACT_OBJ_SIZEExecute()
{
    engine::LytSelection& s = layout_->Selection();
    if (s.Count() == 0) {
        common::ShowMessage(QStringLiteral("Выделите объект."));
        return;
    }
    const engine::LytRect first = s.Item(1)->Bounds();
    common::TFormDialog& d = Dialog();
    d.ClearDialog();
    d.SetDialogCaption(QStringLiteral("Размер объекта"));
    // Bounds are in tenths of a millimetre: a width of 250 is shown as 25, and the typed value is
    // multiplied by 10 on the way back.
    d.AddField(common::fkEdit, QStringLiteral("Ширина (в мм)"), QStringLiteral("B0"),
               common::FloatToStr(first.Width() / 10.0), true, true, 150);
    d.SetInputFilter(QStringLiteral("B0"), 1);
    d.AddField(common::fkEdit, QStringLiteral("Высота (в мм)"), QStringLiteral("B1"),
               common::FloatToStr(first.Height() / 10.0), true, true, 150);
    d.SetInputFilter(QStringLiteral("B1"), 1);
    d.ArrangeFields();
    if (d.ShowModal() != common::mrOk)
        return;
    const auto width = common::TryStrToFloat(d.GetFieldText(QStringLiteral("B0")));
    const auto height = common::TryStrToFloat(d.GetFieldText(QStringLiteral("B1")));
    // The tests for a failed conversion stand first, so the values are not read when there are
    // none. Zero and negative sizes are refused before any element is changed.
    if (!width || !height || *width <= 0 || *height <= 0) {
        common::ShowMessage(QStringLiteral("Ширина и высота должны быть больше нуля."));
        return;
    }
    for (int i = 1; i <= s.Count(); ++i) {
        engine::LytRect r = s.Item(i)->Bounds();
        // The left and top edges stay put and the opposite ones move: with Left at 100 and a width
        // of 25 mm, Right becomes 350.
        r.Right = r.Left + *width * 10.0;
        r.Bottom = r.Top + *height * 10.0;
        s.Item(i)->Operation4(r);
    }
    layout_->Refresh();
    EditCommitted();
}

// The first selected element decides which dialog opens. A text is edited directly and then copied
// to the other texts; a point or a kind from 0 to 6 goes through a style dialog whose result is
// set on the whole selection; any other kind gets its properties dialog, for that element alone.
void TFormPrintPreview::ACT_OBJ_STYLEExecute()
{
    engine::LytSelection& s = layout_->Selection();
    if (s.Count() == 0) {
        common::ShowMessage(QString::fromUtf8(kSelectObjectsText));
        return;
    }
    engine::LytElement* first = s.Item(1);
    const int kind = first->ElementType();
    if (auto* text = dynamic_cast<engine::LytText*>(first)) {
        const QString before = TextSignature(*text);
        layout_->PropertiesDialog(*first);
        if (TextSignature(*text) == before)
            return;
        // Starts at 2 because the dialog has already changed element 1. Elements that are not
        // texts are passed over.
        for (int i = 2; i <= s.Count(); ++i) {
            auto* other = dynamic_cast<engine::LytText*>(s.Item(i));
            if (!other)
                continue;
            other->SetOption12(text->Option12());
            other->SetOption13(text->Option13());
            other->SetOption14(text->Option14());
            other->SetOption16(text->Option16());
            // A fresh TextStyle and Style are filled for each target through the copy functions,
            // instead of handing over the objects of the first text.
            engine::TextStyle ts;
            styles::CopyTextStyle(text->TextStyle(), ts);
            other->SetTextStyle(ts);
            engine::Style style;
            styles::CopyStyle(text->Style(), style);
            other->SetStyle(style);
        }
        layout_->Refresh();
        EditCommitted();
        return;
    }
    if (kind == engine::kLytPoint || (kind >= 0 && kind <= 6)) {
        engine::Style style;
        // The dialog works on a local copy, so a cancelled dialog leaves the elements as they
        // were. That is also why the loop below starts at element 1, unlike the one for texts.
        styles::CopyStyle(first->Style(), style);
        const int dialogKind = kind == engine::kLytPoint ? 0 : 2;
        bool accepted = false;
        // With a main map its own dialog is used, and it changes the style passed in. Without one
        // the dialog is built here; it gets a null resource pointer when no workspace is
        // connected, and its result is taken over only on acceptance.
        if (mainMap_) {
            accepted = mainMap_->StyleDialog(style, dialogKind);
        } else {
            engine::Workspace* ws = layout_->ConnectedWorkspace();
            engine::StyleDialogForm dialog(style, dialogKind, ws ? &ws->Resources() : nullptr,
                                           this);
            accepted = dialog.exec() == QDialog::Accepted;
            if (accepted)
                style = dialog.Result();
        }
        if (!accepted)
            return;
        for (int i = 1; i <= s.Count(); ++i)
            s.Item(i)->SetStyle(style);
        layout_->Refresh();
        EditCommitted();
        return;
    }
    layout_->PropertiesDialog(*first);
    if (history_->LayoutChanged())
        EditCommitted();
}

// Adds a guide line. Orientation and position are kept in members, so the next call offers the
// last accepted values. Orientation is 1 for vertical and 2 for horizontal.
void TFormPrintPreview::ACT_ADD_RULERExecute()
{
    const QString horizontal = QStringLiteral("Горизонтальная");
    const QString vertical = QStringLiteral("Вертикальная");
    common::TFormDialog& d = Dialog();
    d.ClearDialog();
    d.SetDialogCaption(QStringLiteral("Создать направляющую"));
    d.AddField(common::fkCombo, QStringLiteral("Тип"), QStringLiteral("B0"),
               rulerOrientation_ == 1 ? vertical : horizontal, true, true, 150);
    d.AddComboItem(QStringLiteral("B0"), horizontal);
    d.AddComboItem(QStringLiteral("B0"), vertical);
    d.AddField(common::fkEdit, QStringLiteral("Положение (в мм)"), QStringLiteral("B1"),
               common::FloatToStr(rulerPosition_), true, true, 150);
    d.SetInputFilter(QStringLiteral("B1"), 1);
    d.ArrangeFields();
    if (d.ShowModal() != common::mrOk)
        return;
    const auto position = common::TryStrToFloat(d.GetFieldText(QStringLiteral("B1")));
    // Text that is not a number ends the command before the remembered values change. Zero and
    // negative positions are accepted.
    if (!position)
        return;
    rulerOrientation_ = d.GetFieldText(QStringLiteral("B0")) == vertical ? 1 : 2;
    rulerPosition_ = *position;
    // The member holds millimetres and the layout takes tenths: 12.5 is passed as 125.
    layout_->RulerLines().Add(rulerOrientation_, rulerPosition_ * 10.0);
    layout_->Refresh();
}

// Brings the enabled state of the context menu up to date; the right-click branch calls it just
// before showing the menu. Paste depends on the history's clipboard, the other items on there
// being a selection. Items are recognised by the action text kept in their data.
void TFormPrintPreview::PopupMenuObjPopup()
{
    const bool any = layout_->Selection().Count() > 0;
    for (QAction* item : popupMenuObj_->actions()) {
        if (item->isSeparator())
            continue;
        item->setEnabled(item->data().toString() == ACT_PASTE.View()
                             ? history_->ClipboardCount() > 0
                             : any);
    }
}

// ---------------------------------------------------------------------------------------------
// Event routing

void TFormPrintPreview::AttachMessageHook()
{
    // The filter sits on the application, so it sees events before the page widgets do. The flag
    // keeps attach and detach paired, makes repeated calls harmless and also gates the page
    // routing in eventFilter.
    if (hooked_)
        return;
    qApp->installEventFilter(this);
    hooked_ = true;
}

void TFormPrintPreview::DetachMessageHook()
{
    if (!hooked_)
        return;
    qApp->removeEventFilter(this);
    hooked_ = false;
}

// Notes presses in the template list and passes other events to the page routing while the hook is
// attached. Returning true stops an event from reaching its widget.
bool TFormPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listBoxTempl_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        const QModelIndex at = listBoxTempl_->indexAt(press->position().toPoint());
        // Worked out on the press, before the list handles it and may move its current row. True
        // only for a left press on the row that is already current and shows the opened template.
        // The event itself goes on.
        pressOnOpenedRow_ = press->button() == Qt::LeftButton && at.isValid() &&
                            at.row() == listBoxTempl_->currentRow() &&
                            at.data().toString() == openedTemplate_;
    }
    if (hooked_ && ApplicationEvents1Message(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

// The point is in screen coordinates and is converted to the viewport's own before the test.
bool TFormPrintPreview::OverPage(QPoint globalPos) const
{
    return layout_->viewport()->rect().contains(layout_->viewport()->mapFromGlobal(globalPos));
}

// Decides which wheel, key and mouse events over the page become commands. True means the event is
// used up here; false lets the page handle it, even where an edit was committed on the way.
bool TFormPrintPreview::ApplicationEvents1Message(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // An application-wide filter sees every event of the program's main thread, so the unneeded
    // types are dropped first.
    if (type != QEvent::Wheel && type != QEvent::KeyPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease)
        return false;
    // Only the page's own events, while this window is the active one and the page has the
    // focus.
    QWidget* focus = QApplication::focusWidget();
    if (!isActiveWindow() || !(focus == layout_ || focus == layout_->viewport()))
        return false;
    // Mouse and wheel events are taken from the viewport alone; keys may arrive at the layout
    // widget or at its viewport, depending on which has the focus.
    const bool forPage = watched == layout_->viewport();
    const bool forKeys = watched == layout_ || watched == layout_->viewport();

    if (type == QEvent::Wheel) {
        if (!forPage)
            return false;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A purely horizontal turn has no vertical part and is left to the page. Past this point
        // the delta is either negative (zoom out) or positive (zoom in).
        if (delta == 0)
            return false;
        // The double-click branch below compares its own time with this one.
        lastWheelTick_ = QDateTime::currentMSecsSinceEpoch();
        actions_->Execute(delta < 1 ? ACT_ZOOMOUTMINUS
                                    : ACT_ZOOMINPLUS);
        // Used up here, so the view does not scroll as well as zoom.
        return true;
    }
    if (type == QEvent::KeyPress) {
        if (!forKeys)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete && layout_->Selection().Count() > 0) {
            // What was changed before the key is its own step; the deletion makes the next.
            if (history_->LayoutChanged())
                EditCommitted();
            return false;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
            key == Qt::Key_Down) {
            // The filter runs before the page receives the key, so this commits what was changed
            // earlier, not the move about to happen. With a zoom or pan tool nothing is committed.
            if (!IsToolChecked(ACT_ZOOMIN) && !IsToolChecked(ACT_ZOOMOUT) &&
                !IsToolChecked(ACT_PAN) && history_->LayoutChanged())
                EditCommitted();
        }
        return false;
    }
    if (!forPage)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    // After a drag the release can come from beyond the page's edge; such a release is not handled
    // here.
    if (!OverPage(global))
        return false;
    if (type == QEvent::MouseButtonDblClick) {
        if (mouse->button() != Qt::LeftButton || !IsToolChecked(ACT_SELECT))
            return false;
        // Example: a wheel step at 5000 ms and a double click at 5600 are 600 ms apart, so the
        // properties do not open; at 6000 they do.
        if (QDateTime::currentMSecsSinceEpoch() - lastWheelTick_ < kWheelQuietMs)
            return false;
        if (layout_->Selection().Count() > 0) {
            actions_->Execute(ACT_INFO);
            return true;
        }
        return false;
    }
    // A button released.
    if (mouse->button() == Qt::RightButton) {
        // With a drawing tool active the release goes on to the page and no menu appears.
        for (ActionName tool : kDrawingTools)
            if (IsToolChecked(tool))
                return false;
        PopupMenuObjPopup();
        popupMenuObj_->popup(global);
        return true;
    }
    // Ends a drag: if the layout has changed by now, the change is committed as one edit. The zoom
    // and pan tools are left out, as they move the view and not the elements.
    if (mouse->button() == Qt::LeftButton && !IsToolChecked(ACT_ZOOMIN) &&
        !IsToolChecked(ACT_ZOOMOUT) && !IsToolChecked(ACT_PAN) && history_->LayoutChanged())
        EditCommitted();
    return false;
}

} // namespace output
