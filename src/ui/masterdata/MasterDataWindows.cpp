/*
 * Wires each dictionary list type to its editor dialog: the list's static Editor hook is set to
 * build the dialog on the record, run it through a replaceable runner and copy back the saved
 * record. Installing also sets the list print hook to PrintDataSets.
 */
#include "MasterDataWindows.h"

#include "DictEditors.h"
#include "PartnerEditors.h"
#include "WareEditorFrm.h"
#include "masterdata/DictSets.h"
#include "reports/ReportPrint.h"

std::function<bool(TADlgFrm& editor)>& DictEditorRunner()
{
    // Function-local static: one runner for the whole program, which tests replace through the
    // returned reference.
    static std::function<bool(TADlgFrm&)> runner = [](TADlgFrm& editor) { return editor.Execute(); };
    return runner;
}

namespace {

template <class TList, class TFrm>
void InstallEditor()
{
    using R = typename TList::Record;
    TList::Editor() = [](R& record, const typename TList::TSaveFn& save) {
        TFrm editor(record, save);
        // A cancelled dialog returns false and leaves record untouched; only after OK is record
        // overwritten with the editor's record.
        if (!DictEditorRunner()(editor))
            return false;
        record = editor.Record();
        return true;
    };
}

} // namespace

void InstallMasterDataWindows()
{
    InstallEditor<TEmployeeList, TEmployeeEditorFrm>();
    InstallEditor<THouseList, THouseEditorFrm>();
    InstallEditor<TBizhongList, TBizhongEditorFrm>();
    InstallEditor<TBankList, TBankEditorFrm>();
    InstallEditor<TSizeList, TSizeEditorFrm>();
    InstallEditor<TShldinItemList, TFnItemEditorFrm>();
    InstallEditor<TShldoutItemList, TFnItemEditorFrm>();
    InstallEditor<TIncomeItemList, TFnItemEditorFrm>();
    InstallEditor<TOutlayItemList, TFnItemEditorFrm>();
    InstallPartnerEditors();
    InstallEditor<TWareList, TWareEditorFrm>();
    SetListPrintHook([](const QList<TDataSet*>& sets, int group) { PrintDataSets(sets, group); });
}
