-- The pre-sale orders billed into a receipt in progress, in the order they were billed. The
-- receipt's close marks every one of them billed, a cancelled receipt gives every one back, and a
-- receipt resumed after a stop knows them again. A receipt's rows go at its close, its removal,
-- its cancellation, and when a new receipt takes its key.
CREATE TABLE Tb_CupomXPedido (
    Cod_Cupom INTEGER NOT NULL,
    ID_Prevenda BIGINT NOT NULL,
    Ordem INTEGER NOT NULL,
    PRIMARY KEY (Cod_Cupom, ID_Prevenda)
);
