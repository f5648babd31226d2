#include "FtpsClient.h"
#include "TransportFactory.h"

TAVOREN_TRANSPORT_FACTORY
{
    return new FtpsClient(login);
}
