/*
 * Surrounds a printer library's download to disk: one routine clears the fixed work files
 * beforehand, and another signs the file left there and moves it to a dated name. Both build their
 * paths with the same helpers but spell out the file names separately, so a name changed in one
 * place must change in the other. The report kind, the range options and the printer serial are
 * read from the shared global state rather than passed in.
 */
#include "fiscalmenu/PAF_ArquivosMFD.h"

#include "base/AbreArquivo.h"
#include "base/Contexto.h"
#include "base/Mensagens.h"
#include "base/Relogio.h"
#include "fiscalmenu/ArquivoFiscal.h"
#include "fiscalmenu/AssinaturaEAD.h"

#include <QDir>
#include <QFileInfo>

namespace lumivo::PAF {

namespace {


QString naPastaPrograma(const Contexto& ctx, const QString& nome) { return ctx.amb->caminhoWindows(nome); }

QString leituraECF(const Contexto& ctx) { return ctx.amb->caminhoWindows(QStringLiteral("C:\\Retorno.txt")); }

void erroExecucao(Contexto& ctx) { ctx.msg->aviso(QStringLiteral("Erro de execução!"), TituloAtencao, Icone::Informacao); }

} // namespace

QStringList arquivosTrabalhoMFD(const Contexto& ctx) {
    return {leituraECF(ctx), naPastaPrograma(ctx, QStringLiteral("EspelhodaMFD-PAF.txt")),
            naPastaPrograma(ctx, QStringLiteral("ArquivoMFD-PAF.txt")), naPastaPrograma(ctx, QStringLiteral("BemaMFD.log")),
            naPastaPrograma(ctx, QStringLiteral("BemaMFD2.log"))};
}

// A link whose target is gone reports exists() as false, so isSymLink() is tested too and such a
// link is also removed. The loop goes on after a failed removal, so the remaining files are still
// cleared.
bool Apaga_Arquivos_MFD(Contexto& ctx) {
    bool todos = true;
    for (const QString& caminho : arquivosTrabalhoMFD(ctx)) {
        const QFileInfo fi(caminho);
        if ((fi.exists() || fi.isSymLink()) && !QFile::remove(caminho))
            todos = false;
    }
    return todos;
}

// For kind 2 with OpcaoDataLeitura set, serial "AB12" and the day 05032024, the result is
// LMFC_DT_AB12_05032024.txt. Kinds 4 and 5 take their middle part from TipoLeituraMFD instead,
// where any value but "1" gives _COO_, and leave the serial out.
QString nomeFinalMFD(const Contexto& ctx, const QDate& data) {
    const EstadoGlobal& g = *ctx.g;
    const QString d = data.toString(QStringLiteral("ddMMyyyy"));
    const QString serie = g.NumeroSerieECF.trimmed();
    const QString porData = g.OpcaoDataLeitura ? QStringLiteral("_DT_") : QStringLiteral("_RZ_");
    const QString faixaMFD = g.TipoLeituraMFD == QLatin1String("1") ? QStringLiteral("_DT_") : QStringLiteral("_COO_");
    QString nome;
    switch (g.TipoRelatorioFiscal) {
    case 1: nome = QStringLiteral("LeituraXSerial") + serie + u'_' + d; break;
    case 2: nome = QStringLiteral("LMFC") + porData + serie + u'_' + d; break;
    case 3: nome = QStringLiteral("LMFS") + porData + serie + u'_' + d; break;
    case 4: nome = QStringLiteral("EspelhoMFD") + faixaMFD + d; break;
    case 5: nome = QStringLiteral("arquivoMFD") + faixaMFD + d; break;
    default: return {};
    }
    return QDir(ctx.amb->pastaPrograma).filePath(nome + QStringLiteral(".txt"));
}

void Assina_Arquivo_MFD(Contexto& ctx) {
    EstadoGlobal& g = *ctx.g;
    // The kind is copied here, but nomeFinalMFD reads it again from the global state, so nothing
    // in between may change it.
    const int tipo = g.TipoRelatorioFiscal;
    if (tipo < 1 || tipo > 5)
        return;
    QString origem;
    QString sucesso;
    if (tipo <= 3) {
        origem = leituraECF(ctx);
        if (!QFileInfo(origem).isFile()) {
            ctx.msg->erro(QStringLiteral("Erro na Assinatura do Arquivo!"), g.TituloSistema);
            return;
        }
        // The serial becomes part of the file name for these kinds. It is trimmed just as
        // nomeFinalMFD trims it, so the text checked is the text used, and a refusal comes before
        // the file is signed.
        if (const auto recusa = ArquivoFiscal::recusaParteNome(g.NumeroSerieECF.trimmed(), QStringLiteral("número de série"))) {
            ctx.msg->erro(*recusa, g.TituloSistema);
            return;
        }
        sucesso = QStringLiteral("Arquivo criado com sucesso!");
    } else {
        origem = naPastaPrograma(ctx, tipo == 4 ? QStringLiteral("EspelhodaMFD-PAF.txt") : QStringLiteral("ArquivoMFD-PAF.txt"));
        if (!QFileInfo(origem).isFile())
            return;
        sucesso = tipo == 4 ? QStringLiteral("Arquivo criado com sucesso !") : QStringLiteral("Assinatura gerada com sucesso!");
    }
    // The date of the signing, from the computer's clock: not the printer's, not the reading's range.
    const QString final = nomeFinalMFD(ctx, ctx.relogio->hoje());

    // Signing comes before the move, so a file reaches the final name only after the signing has
    // succeeded.
    const EAD::Resultado r = EAD::assinar(ctx, origem);
    if (!r.assinadoNaoZero()) {
        erroExecucao(ctx);
        return;
    }
    if (!ArquivoFiscal::moverParaFinal(origem, final)) {
        erroExecucao(ctx);
        return;
    }
    ctx.msg->aviso(QDir::toNativeSeparators(final) + QStringLiteral("\r\n") + sucesso, TituloAtencao, Icone::Informacao);
    // The opener is optional; without it the message alone tells the user where the file is.
    if (ctx.abreArquivo)
        ctx.abreArquivo->abrir(final);
}

void Lista_Arquivos_Autenticados(QStringList& lista) {
    // Calling this twice on one list leaves every name in it twice.
    lista << QStringLiteral("BEMAFI32.LIB") << QStringLiteral("BEMAFI32.DLL") << QStringLiteral("BemaInteger.JAVA")
          << QStringLiteral("BemaMFD2.DLL") << QStringLiteral("BemaMFD.DLL") << QStringLiteral("BEMATECH.JAVA")
          << QStringLiteral("Daruma32.DLL") << QStringLiteral("AX6R32.DLL") << QStringLiteral("MSJET35.DLL")
          << QStringLiteral("DAO2535.TLB") << QStringLiteral("DAO350.DLL");
}

} // namespace lumivo::PAF
