#pragma once

// The resend table as the tests expect it: each outbound service of the log, its queue table and the flag a
// resend sets back to 'N'.

namespace qxs::config::testing {

struct ServicoReenvio {
    const char *servico;
    const char *tabela;
    const char *flag;
};

inline constexpr ServicoReenvio kServicosReenvio[] = {
    {"OrderService -> SubscriptionData", "QXS_ORDER_ENV", "ENVIADO_ORDERSERVICE"},
    {"Pramelbox -> SubscriptionData", "QXS_ORDER_ENV", "ENVIADO_PRAMELBOX"},
    {"OrderServiceParts -> SubscriptionData", "QXS_ORDER_ENV", "ENVIADO_ORDERSERVICEPARTS"},
    {"WarrantyProcessing -> DeleteOrder", "QXS_WARRANTY_DELSET", "ENVIADO"},
    {"WarrantyProcessing -> SetClaimStatus", "QXS_WARRANTY_DELSET", "ENVIADO"},
    {"WarrantyProcessing -> ProcessOrder", "QXS_WARRANTY_ENV", "ENVIADO"},
};

}  // namespace qxs::config::testing
