/*
 * Opens a support ticket for the shop in Tb_ChamadoON on a support server, at most one unsolved
 * ticket per CNPJ as far as its own lookup can see. The server comes from numbered entries in the
 * installation ini, and the first direct one that answers the probe is used. The click then runs
 * lookup, insert and queue count through the one shared cursor Ado_Nuvem, so each query replaces
 * the result of the one before. Form_Load prepares the displayed company data and the contact name
 * that the ticket later takes.
 */
#include "console/ChamadoON.h"

#include "base/Arq_INI.h"
#include "base/CofreSegredos.h"
#include "base/Instalacao.h"
#include "base/Mensagens.h"
#include "base/Mod_ICMP.h"
#include "base/Relogio.h"
#include "base/Utilidades.h"

#include <QRegularExpression>
#include <QSqlDatabase>

namespace lumivo {

namespace {

// Only the modes that use encryption when the server offers it (or always) are taken.
QString modoSsl(const QString& valor) {
    // Case and outer blanks do not matter, so " Require " gives "require". An empty value, a
    // misspelt one or "disable" gives "prefer".
    static const QStringList aceitos = {QStringLiteral("prefer"), QStringLiteral("require"),
                                        QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    const QString v = valor.trimmed().toLower();
    return aceitos.contains(v) ? v : QStringLiteral("prefer");
}

// Each # takes the next digit and other characters are copied: "1234567890" with "(##) ####-####"
// gives "(12) 3456-7890". Output stops at the first # without a digit, and digits beyond the mask
// are dropped, so callers check the length first.
QString formata(const QString& digitos, const QString& mascara) {
    QString r;
    int i = 0;
    for (const QChar c : mascara) {
        if (c == QLatin1Char('#')) {
            if (i >= digitos.size())
                break;
            r += digitos.at(i++);
        } else {
            r += c;
        }
    }
    return r;
}

} // namespace

QList<EntradaSuporte> ServidoresSuporte(Contexto& ctx) {
    const QString ini = InstalacaoConfig::arquivo(ctx.amb->pastaPrograma);
    const QString secao = QString::fromLatin1(SecaoSuporte);
    QList<EntradaSuporte> r;
    for (int n = 1; n <= 3; ++n) {
        // The entry number is appended to the key, so in the second round "Porta" reads Porta2.
        auto le = [&](const char* chave) {
            return Arq_INI::ler(ini, secao, QString::fromLatin1(chave) + QString::number(n)).trimmed();
        };
        EntradaSuporte e;
        e.endereco = le("Servidor");
        // A gap in the numbering does not end the list: with Servidor1 empty, Servidor2 is still
        // read and becomes the first one tried.
        if (e.endereco.isEmpty())
            continue;
        e.tipo = le("Tipo").compare(QLatin1String("VINCULADO"), Qt::CaseInsensitive) == 0 ? TipoServidorSuporte::Vinculado
                                                                                           : TipoServidorSuporte::Direto;
        e.servidor.host = e.endereco;
        e.servidor.banco = le("Banco");
        bool ok = false;
        const int porta = le("Porta").toInt(&ok);
        // A port that is missing, not a number or outside 1 to 65535 becomes 5432, the PostgreSQL
        // default; 70000 gives 5432, while 5433 is kept.
        e.servidor.porta = ok && porta > 0 && porta < 65536 ? porta : 5432;
        e.servidor.modoSsl = modoSsl(le("ModoSsl"));
        // The credentials follow the entry's number in the ini, not its place in the returned
        // list.
        if (ctx.cofre) {
            e.servidor.usuario = ctx.cofre->ler(QStringLiteral("UsuarioSuporte%1").arg(n));
            e.servidor.senha = ctx.cofre->ler(QStringLiteral("SenhaSuporte%1").arg(n));
        }
        r << e;
    }
    return r;
}

QString ServidorVinculadoSuporte(Contexto& ctx) {
    return Arq_INI::ler(InstalacaoConfig::arquivo(ctx.amb->pastaPrograma), QString::fromLatin1(SecaoSuporte),
                        QStringLiteral("ServidorVinculadoSuporte"))
        .trimmed();
}

ChamadoON::ChamadoON(Contexto& ctx)
    : temInternet([] { return Funcoes_Genericas::TipoConexaoInternet(); }),
      responde([](Contexto& c) { return Mod_ICMP::VerificaInternet(c); }), m_ctx(ctx) {}

// The comparison is exact: "FIXO" gives room for ten digits, and any other text gives the
// eleven-digit mask.
QString ChamadoON::Mascara(const QString& tipo) {
    return tipo == QLatin1String("FIXO") ? QStringLiteral("(##) ####-####") : QStringLiteral("(##) #####-####");
}

QString ChamadoON::Digitos(const QString& texto) {
    QString r;
    for (const QChar c : texto)
        if (c.isDigit())
            r += c;
    return r;
}

void ChamadoON::Form_Load() {
    const EstadoGlobal& g = *m_ctx.g;
    Lbl_RSocial = g.EmitenteRazaoSocial;
    const QString cnpj = Digitos(g.EmitenteCNPJ);
    // Only a CNPJ of 14 digits is masked; another length is shown as stored, because the mask
    // would cut it or leave it half filled. The telephone below follows the same rule with 10
    // digits.
    Lbl_CNPJ = cnpj.size() == 14 ? formata(cnpj, QStringLiteral("##.###.###/####-##")) : g.EmitenteCNPJ;
    const QString fone = Digitos(g.EmitenteFone);
    Lbl_Telefone = fone.size() == 10 ? formata(fone, QStringLiteral("(##) ####-####")) : g.EmitenteFone;
    Lbl_Cidade = g.EmitenteCidade;
    Txt_Contato = g.EmitenteResponsavel;
}

void ChamadoON::erro(const QString& frase) {
    m_ctx.msg->mostrar({QStringLiteral("Atenção"),
                        frase + QStringLiteral("\r\nFavor ligar no suporte técnico\r\n") + m_ctx.g->DesenvolvedorFone,
                        Icone::Critico, Botoes::Ok, 1});
}

// True means the shop has an open ticket, whether this click created it or it was there before.
bool ChamadoON::Cmd_ChamadoON_Click() {
    EstadoGlobal& g = *m_ctx.g;
    if (g.EmitenteCNPJ.trimmed().isEmpty()) {
        erro(QStringLiteral("Erro ao abrir chamado, não há emitente cadastrado"));
        return false;
    }
    if (!temInternet()) {
        erro(QStringLiteral("Erro ao abrir chamado, não há conexão com a internet"));
        return false;
    }
    const EntradaSuporte* escolhida = nullptr;
    // The list must outlive the loop, since the chosen entry is a pointer into it that is used
    // again when the cursor is pointed at the server.
    const QList<EntradaSuporte> entradas = ServidoresSuporte(m_ctx);
    bool diretaTentada = false;
    int vinculadas = 0;
    for (const EntradaSuporte& e : entradas) {
        if (e.tipo != TipoServidorSuporte::Direto) {
            // No linked servers on this driver (see ChamadoON.h).
            ++vinculadas;
            Funcoes_Genericas::GravaLog(m_ctx, QStringLiteral("Chamado On-line: servidor de suporte vinculado ignorado: ") + e.endereco);
            continue;
        }
        diretaTentada = true;
        // The probe receives only the context, so the address is passed through the shared state,
        // where the last one tried remains afterwards.
        g.HostTesteInternet = e.endereco;
        if (responde(m_ctx)) {
            escolhida = &e;
            break;
        }
    }
    // Only linked entries: nothing could be tried, and the user is told so rather than left waiting.
    if (!escolhida && !diretaTentada && vinculadas > 0) {
        erro(QStringLiteral("Erro ao abrir chamado, falha na comunicação com o servidor de suporte"));
        return false;
    }
    if (!escolhida)
        return false;

    Cursor& nuvem = m_ctx.form2->Ado_Nuvem;
    nuvem.apontar(FonteDados::doServidor(escolhida->servidor));
    const auto falhaServidor = [&] {
        erro(QStringLiteral("Erro ao abrir chamado, falha na comunicação com o servidor de suporte"));
        return false;
    };
    // The CNPJ is used as stored, with its punctuation, in both the lookup and the insert.
    // Changing its form in one place only would stop the lookup from finding tickets saved here.
    const QString cnpj = g.EmitenteCNPJ;
    if (!nuvem.abrirTabela(QStringLiteral("Tb_ChamadoON"), QStringLiteral("CNPJ = :cnpj AND Data_Solucao IS NULL"),
                           {{QStringLiteral(":cnpj"), cnpj}}))
        return falhaServidor();
    const auto jaAberto = [&] {
        m_ctx.msg->mostrar({QStringLiteral("Aviso"),
                            QStringLiteral("Já existe um chamado aberto para sua empresa\r\nFavor Aguardar Atendimento"),
                            Icone::Informacao, Botoes::Ok, 1});
        return true;
    };
    if (!nuvem.vazio())
        return jaAberto();

    // The clock is read once, so the date and the time in Data_Chamado belong to the same instant
    // even around midnight.
    const QDateTime agora = m_ctx.relogio->agora();
    const QString celular = Digitos(MaskEdBox1);
    // A typed null makes an absent telephone or mobile number a database NULL instead of an empty
    // text.
    const QVariant nulo(QMetaType(QMetaType::QString));
    nuvem.novo();
    nuvem.definir(QStringLiteral("CNPJ"), cnpj);
    nuvem.definir(QStringLiteral("R_Social"), g.EmitenteRazaoSocial);
    const QString dataChamado =
        agora.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + agora.toString(QStringLiteral("hh:mm:ss"));
    nuvem.definir(QStringLiteral("Data_Chamado"), dataChamado);
    nuvem.definir(QStringLiteral("Produto"), QStringLiteral("NFCe"));
    // The terminal's order number in the store tells support which checkout called.
    nuvem.definir(QStringLiteral("Serie"), QStringLiteral("%1").arg(g.NumeroCaixa.trimmed().toInt(), 3, 10, QLatin1Char('0')));
    nuvem.definir(QStringLiteral("IP_Chamado"), QStringLiteral("127.0.0.1"));
    nuvem.definir(QStringLiteral("Contato"), Txt_Contato.trimmed().toUpper());
    nuvem.definir(QStringLiteral("Telefone"), g.EmitenteFone.trimmed().isEmpty() ? nulo : QVariant(g.EmitenteFone));
    nuvem.definir(QStringLiteral("Celular"), celular.isEmpty() ? nulo : QVariant(celular));
    nuvem.definir(QStringLiteral("ID_Status"), QStringLiteral("0"));
    if (!nuvem.gravar()) {
        // A ticket opened meanwhile from another terminal of the shop.
        Cursor& outro = nuvem;
        if (outro.abrirTabela(QStringLiteral("Tb_ChamadoON"), QStringLiteral("CNPJ = :cnpj AND Data_Solucao IS NULL"),
                              {{QStringLiteral(":cnpj"), cnpj}}) &&
            !outro.vazio())
            return jaAberto();
        return falhaServidor();
    }
    // The count has no CNPJ condition, so the number shown is the queue of all companies on that
    // server.
    if (!nuvem.abrir(QStringLiteral("SELECT Count(*) FROM Tb_ChamadoON WHERE (Data_Solucao IS NULL)")) || nuvem.vazio())
        return falhaServidor();
    nuvem.primeiro();
    const QStringList campos = nuvem.campos();
    // The count is read as the first column, because the name given to an unnamed aggregate
    // depends on the database.
    const int fila = campos.isEmpty() ? 0 : nuvem.campo(campos.first()).toInt();
    m_ctx.msg->mostrar({QStringLiteral("Aviso"),
                        QStringLiteral("Chamado Aberto com Sucesso!\r\nExistem: %1 na Fila de Espera\r\n"
                                       "Vamos CONECTAR em Seu COMPUTADOR para Agilizar o Atendimento")
                            .arg(fila, 3, 10, QLatin1Char('0')),
                        Icone::Informacao, Botoes::Ok, 1});
    return true;
}

// True means the user agreed to give up; this method only asks, and leaves the fields and the
// server untouched.
bool ChamadoON::Cmd_Cancelar_ChamadoON_Click() {
    return m_ctx.msg->mostrar({m_ctx.g->TituloSistema, QStringLiteral("Deseja cancelar a abertura do Chamado?"),
                               Icone::Pergunta, Botoes::SimNao, 1}) == Resposta::Sim;
}

} // namespace lumivo
