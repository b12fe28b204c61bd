#pragma once
// Makes the editor window of a record kind, owned by `parent`; nullptr for a kind that has
// no editor yet.

class EditorHost;
class QWidget;
class RecordEditor;

namespace Editors {
RecordEditor* makeEditor(int kind, EditorHost& host, QWidget* parent);
}
