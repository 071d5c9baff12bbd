-- The items of a pre-sale order that did not reach the receipt billing it: every item of the
-- order from when the billing takes it, each leaving in the transaction that writes its row in
-- the receipt. The order's billed mark gives back on the server what these items had written
-- off, in the mark's own server transaction, and only then are the rows taken off. A give-back
-- of the order forgets them.
CREATE TABLE Tb_PedidoItemFora (
    ID_Prevenda BIGINT NOT NULL,
    ID_Item BIGINT NOT NULL,
    PRIMARY KEY (ID_Prevenda, ID_Item)
);
