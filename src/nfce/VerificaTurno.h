#pragma once
// State of the NFC-e cash turn, read from the turn's payment totals in the local file.

namespace lumivo {

struct Contexto;

namespace Funcoes_Genericas {

// EstadoTurno: 0 no turn open (no Tb_Finalizadoras row, "Caixa Fechado"; or only the rows of a
// closed turn whose upload did not finish, which is then sent again when a server is configured:
// "Caixa Fechado" once it went, else "Servidor não atualizado! Redução Z pendente."), 1 a turn
// opened today ("Caixa Aberto"), 2 a turn of an earlier day still open ("Realizar Fechamento de
// Turno"). The text goes into the console's status box, which is then shown.
void VerificaTurno(Contexto& ctx);

} // namespace Funcoes_Genericas
} // namespace lumivo
