/*
 * Switches the till between on-line and off-line issue and keeps the signed XML of an off-line
 * note on disk. The mode lives in two places that change together: the global state the program
 * reads while running, and the settings row in the local database. Saving a note's XML needs the
 * key and the signed text already in the global state, and the receipt cursor on the note's row.
 * Failures come back as a refusal whose text carries the cause.
 */
#include "nfce/ContingenciaNFCe.h"

#include "base/ConfiguracaoNFe.h"
#include "base/Contexto.h"
#include "base/Relogio.h"
#include "nfce/ComponenteNFCe.h"
#include "nfce/CupomLocal.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace lumivo::Funcoes_NFCe {

ResultadoOperacao Entra_Contingencia(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.TipoEmissaoNFCe = 1;
    // The stamp comes from the clock, not from a date text in some regional format, and is the
    // shop's time under the configured zone that dhCont names.
    const QDateTime agora = Funcoes_Genericas::NoFusoHorario(ctx.relogio->agora(), g.FusoHorario);
    const QString hora = agora.toString(QStringLiteral("HH:mm:ss"));
    Cursor cfg(QStringLiteral("BD_Geral1"));
    cfg.apontar(cupom_local::arquivoLocal(ctx));
    const auto falha = [&cfg] {
        return ResultadoOperacao::recusa(QStringLiteral("Erro ao gravar a contingência da NFC-e: ") +
                                         cfg.erro().descricao);
    };
    // With no settings row nothing is written, and the call still counts as done with the global
    // state alone stamped.
    if (!cfg.abrirTabela(QStringLiteral("Tb_Configuracao_NFCe")))
        return falha();
    if (!cfg.vazio()) {
        cfg.primeiro();
        cfg.definir(QStringLiteral("Tipo_Emissao"), 1);
        cfg.definir(QStringLiteral("Data_Contingencia"), agora.date());
        cfg.definir(QStringLiteral("Hora_Contingencia"), hora);
        if (!cfg.gravar())
            return falha();
    }
    g.HoraContingencia = hora;
    // Built from the same instant and the same hour text as the stored row, so the stamp in the
    // note and the one in the table agree to the second.
    g.DataHoraContingencia = agora.toString(QStringLiteral("yyyy-MM-ddT")) + hora + g.FusoHorario;
    return ResultadoOperacao::feito();
}

ResultadoOperacao Sai_Contingencia(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    g.TipoEmissaoNFCe = 0;
    g.DataHoraContingencia.clear();
    g.HoraContingencia.clear();
    Cursor cfg(QStringLiteral("BD_Geral1"));
    cfg.apontar(cupom_local::arquivoLocal(ctx));
    // No WHERE clause, so each row of the settings table returns to on-line issue; a negative
    // result means the statement failed.
    if (cfg.executar(QStringLiteral("UPDATE Tb_Configuracao_NFCe SET Tipo_Emissao = 0, Data_Contingencia = NULL, "
                                    "Hora_Contingencia = NULL")) < 0)
        return ResultadoOperacao::recusa(QStringLiteral("Erro ao gravar a emissão on-line da NFC-e: ") +
                                         cfg.erro().descricao);
    return ResultadoOperacao::feito();
}

QString ArquivoXmlContingencia(const Contexto& ctx) {
    // Folder and key are joined as they stand, with no separator added. Without a component the
    // result is a bare file name, which is why Grava_Xml_Contingencia checks the folder first.
    const QString pasta = ctx.g->ComponenteNFCe ? ctx.g->ComponenteNFCe->DiretorioXml() : QString();
    return pasta + ctx.g->ChaveNFCe + QStringLiteral("-cont.xml");
}

ResultadoOperacao Grava_Xml_Contingencia(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    if (!g.ComponenteNFCe || g.ComponenteNFCe->DiretorioXml().isEmpty())
        return ResultadoOperacao::recusa(QStringLiteral("Pasta dos XML da NFC-e não configurada: NFC-e não emitida!"));
    const QString arquivo = ArquivoXmlContingencia(ctx);
    QDir().mkpath(g.ComponenteNFCe->DiretorioXml());
    // Written whole or not at all: a half file would be sent later as the note.
    QSaveFile f(arquivo);
    const QByteArray bytes = g.XMLNFCe.trimmed().toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return ResultadoOperacao::recusa(QStringLiteral("Erro ao gravar o XML de contingência %1: %2")
                                             .arg(arquivo, f.errorString()));

    Cursor& cupom = ctx.form2->Ado_NFCe;
    // A cursor past its end has no receipt to mark, which counts as a failure and takes the file
    // away again.
    bool marcado = !cupom.eof();
    Cursor pagamentos(QStringLiteral("BD_Geral1"));
    QString erro;
    if (marcado) {
        Transacao t(cupom.banco());
        cupom.definir(QStringLiteral("Chave_NFCe"), g.ChaveNFCe.trimmed());
        cupom.definir(QStringLiteral("Ocorrencia"), QStringLiteral("CONTINGENCIA"));
        if (!cupom_local::numeroDaNota(ctx, cupom, pagamentos, g.ChaveNFCe)) {
            marcado = false;
            // The number step reports its failure through the other cursor, so its text is kept
            // here; otherwise the receipt cursor's error is shown.
            erro = pagamentos.erro().descricao;
        } else {
            // The commit is tried only after the row was written.
            marcado = cupom.gravar() && t.commit();
        }
    }
    if (!marcado) {
        QFile::remove(arquivo);
        return ResultadoOperacao::recusa(QStringLiteral("Erro ao marcar o cupom da NFC-e em contingência: ") +
                                         (erro.isEmpty() ? cupom.erro().descricao : erro));
    }
    return ResultadoOperacao::feito();
}

} // namespace lumivo::Funcoes_NFCe
