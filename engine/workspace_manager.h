#pragma once

#include <QWidget>

class QTabWidget;
class QTreeWidget;
class QListWidget;

namespace engine {

class Workspace;

// The workspace manager: the open datasources with their datasets and fields, and the stored
// map views and print layouts on tabs of their own that the program may hide.
class WorkspaceManagerControl : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceManagerControl(QWidget* parent = nullptr);
    ~WorkspaceManagerControl() override;

    bool Connect(Workspace* workspace);
    bool Disconnect();
    Workspace* ConnectedWorkspace() const { return workspace_; }
    // Reads the workspace again.
    void Refresh();

    bool MapTab() const { return mapTab_; }
    void SetMapTab(bool shown);
    bool LayoutTab() const { return layoutTab_; }
    void SetLayoutTab(bool shown);

    // What the manager shows (for tests).
    QTreeWidget* DataTree() const { return data_; }
    QListWidget* MapList() const { return maps_; }
    QTabWidget* Tabs() const { return tabs_; }

private:
    void UpdateTabs();

    Workspace* workspace_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTreeWidget* data_ = nullptr;
    QListWidget* maps_ = nullptr;
    QListWidget* layouts_ = nullptr;
    bool mapTab_ = true;
    bool layoutTab_ = true;
};

// Russian names of dataset and field kinds, as the manager shows them.
QString DatasetKindText(int type);
QString FieldKindText(int type, int size);

} // namespace engine
