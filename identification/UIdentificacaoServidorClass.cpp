/*
 * Loads the server identification record from the first row of identificacao_servidor over the
 * identification link, and keeps it as one object for the whole process. GetIdentificacaoServidor
 * creates and loads the object on its first call. A failed load leaves nothing stored, so the next
 * call tries again. ReleaseIdentificacaoServidor drops the object, and the call after that reloads
 * it.
 */
#include "identification/UIdentificacaoServidorClass.h"

#include <exception>
#include <memory>

#include "identification/Messages.h"
#include "identification/UConnectionInfoClass.h"
#include "identification/UDao.h"
#include "platform/Errors.h"

namespace tarvik {
namespace {

std::unique_ptr<TIdentificacaoServidor> g_identificacao;

}  // namespace

std::string TIdentificacaoServidor::SelectIdentificacaoSQL() {
    // Has no WHERE or ORDER BY: only the first row the server returns is read.
    return "select \r\n"
           "  filial_id \r\n"
           "  ,cnpj_servidor \r\n"
           "  ,tipo_servidor \r\n"
           "  ,data_identificacao \r\n"
           "  ,hash_identificacao\r\n"
           "from \r\n"
           "  identificacao_servidor \r\n";
}

void TIdentificacaoServidor::LoadIdentificacao() {
    try {
        TConnectionInfo& info = GetConnectionInfo();
        const std::string sql = SelectIdentificacaoSQL();
        TDaoConnection& connection = info.GetConnection();
        // Released when this block is left, whichever way.
        const std::unique_ptr<TDaoQuery> query = TDao::OpenQuery(connection, sql, true, false);
        // An empty table counts as a missing identification.
        if (query->RowCount() <= 0) throw Exception(identification_messages::kIdentificationNotFound);

        // Read into a copy, so that a column failing halfway leaves no mix of old and new values.
        TIdentificacaoServidor loaded;
        loaded.filial_id_ = query->GetFieldInteger("filial_id");
        loaded.cnpj_servidor_ = query->GetFieldText("cnpj_servidor");
        loaded.tipo_servidor_ = query->GetFieldText("tipo_servidor");
        loaded.data_identificacao_ = query->GetFieldDateTime("data_identificacao");
        loaded.hash_identificacao_ = query->GetFieldText("hash_identificacao");
        *this = std::move(loaded);
    } catch (const std::exception& e) {
        // Adds the Portuguese failure prefix to the text of any failure, and keeps the original
        // exception as the cause.
        throw EIdentificationError(std::string(identification_messages::kIdentificationLoadFailed) + e.what(),
                                   std::current_exception());
    }
}

TIdentificacaoServidor& GetIdentificacaoServidor() {
    if (!g_identificacao) {
        g_identificacao = std::make_unique<TIdentificacaoServidor>();
        try {
            g_identificacao->LoadIdentificacao();
        } catch (...) {
            // Without this reset, later calls would return an object that never loaded.
            g_identificacao.reset();
            throw;
        }
    }
    return *g_identificacao;
}

void ReleaseIdentificacaoServidor() { g_identificacao.reset(); }

}  // namespace tarvik
